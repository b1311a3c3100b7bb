#pragma once

#include <QString>
#include <optional>
#include <vector>

// A roster of the people whose photos are made from picture files: a CSV file with the columns
// file and name, a header row of those names optional, in UTF-8 or GB18030 (judged as the
// settings file is, IniEncoding.h) or UTF-16 with its byte-order mark.
struct TRosterRow {
    // A picture's path as given on the command line, or its file name.
    QString File;
    // The person's name: the photo's file name, without its extension.
    QString Name;
    // The row's number in the file, from 1, for messages.
    int Line = 0;
};

// The rows of the roster in fileName; none, with error saying why, when the file cannot be
// read or a row has no name.
std::optional<std::vector<TRosterRow>> ReadRoster(const QString& fileName, QString& error);

// Whether row names the picture input (a path as given on the command line).
bool RosterNames(const TRosterRow& row, const QString& input);
