/*
 * Paints 16 by 16 pixel icons for drive kinds and folder states. DriveGlyph and FolderGlyph each
 * start from the transparent pixmap that blank makes, choose the shapes in a switch and return the
 * result; drawDiskBox and drawFolder hold the shapes that several kinds share. Nothing is cached,
 * so each call paints a new pixmap.
 */
#include "FileGlyphs.h"

#include <QPainter>

namespace {

const QColor outline(64, 64, 64);

QPixmap blank() {
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawDiskBox(QPainter& p, const QColor& body) {
    p.setPen(outline);
    p.setBrush(body);
    // With a one-pixel pen, drawRect covers one column and row more than its size: here columns 1
    // to 14 and rows 5 to 11.
    p.drawRect(1, 5, 13, 6);
}

void drawFolder(QPainter& p, bool open, const QColor& face) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(1, 3, 5, 2); // tab
    // Painted after the tab and over its lower rows, so only the tab's row 3 stays visible.
    p.drawRect(1, 4, 13, 9);
    if (open) {
        p.setBrush(face);
        // The top edge is shifted two pixels right of the bottom one, so the front seems to lean
        // open.
        const QPoint front[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
        p.drawPolygon(front, 4);
    }
}

} // namespace

QPixmap DriveGlyph(TDriveType kind) {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    switch (kind) {
    case TDriveType::dtRemovable: // a floppy disk
        p.setPen(outline);
        p.setBrush(QColor(60, 60, 140));
        p.drawRect(2, 2, 11, 11);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(5, 2, 5, 4);
        p.setBrush(Qt::white);
        p.drawRect(4, 8, 7, 5);
        break;
    case TDriveType::dtFixed: // a hard disk with its green light
        drawDiskBox(p, QColor(192, 192, 192));
        // fillRect, unlike drawRect, covers exactly its size: columns 11 and 12 of row 9.
        p.fillRect(11, 9, 2, 1, QColor(0, 200, 0));
        break;
    case TDriveType::dtNetwork: // a disk on a cable
        drawDiskBox(p, QColor(192, 192, 192));
        p.fillRect(11, 9, 2, 1, QColor(0, 200, 0));
        p.setPen(outline);
        p.drawLine(7, 12, 7, 14);
        p.drawLine(2, 14, 13, 14);
        break;
    case TDriveType::dtCDROM: // a compact disc
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(outline);
        p.setBrush(QColor(210, 220, 235));
        // Both ellipses are centred on (8, 8), the middle of the pixmap: 1.5 + 13 / 2 and 6 + 4 /
        // 2.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case TDriveType::dtRAM: // a memory chip with its pins
        p.setPen(outline);
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(3, 3, 9, 9);
        // Runs for 4, 6, 8 and 10, giving four pins a side, just outside the body's columns 3 to
        // 12.
        for (int at = 4; at <= 11; at += 2) {
            p.drawLine(1, at, 2, at);
            p.drawLine(13, at, 14, at);
        }
        break;
    // The pixmap stays fully transparent.
    case TDriveType::dtNone:
        break;
    }
    return pixmap;
}

QPixmap FolderGlyph(TFolderGlyph kind) {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    switch (kind) {
    case TFolderGlyph::fgOpen:
        drawFolder(p, true, QColor(250, 225, 120));
        break;
    case TFolderGlyph::fgCurrent:
        drawFolder(p, true, QColor(255, 245, 200));
        p.fillRect(12, 1, 3, 3, QColor(0, 120, 215)); // marks the open folder
        break;
    case TFolderGlyph::fgClosed:
        drawFolder(p, false, {});
        break;
    }
    return pixmap;
}
