// The state of one connection of the capture window, fed with what the connect attempt,
// the pipeline and the camera watch tell, in the orders their news can come: a table of
// event orders and what the window then shows and does.
#include "CameraConnection.h"

#include <QtTest>

namespace {

using TStatus = TCameraConnection::TStatus;
using TAsk = TCameraConnection::TAsk;

// Keys start with '/', which is how Play tells them from the words of an event. By number webcam
// comes before other, so it is the first choice when none is preferred.
const QString webcam = QStringLiteral("/dev/video0");
const QString other = QStringLiteral("/dev/video2");

// One string serves as key, name and path, and both flags are true, so in these tables only the
// path number and the preference order the cameras.
TFoundCamera Found(const QString& key) {
    return {{key, key, key, true}, true};
}

// One event a line: "connect" (the window's next connect), "listed a b", "chosen a", "not found",
// "open failed", "frame", "no picture", "error", "missing element", "added a", "removed a", "watch
// started a b"; the cameras after a word are keys, "-" for none. The watch's cameras follow from
// the added, removed and started lines, starting from `present`.
struct TRun {
    TCameraConnection Connection;
    // The watch's list as it stands at the current event. Play changes it before it tells the
    // connection, which is thus handed the list with the change made.
    std::vector<TFoundCamera> Present;
    // Stays set once a decision has released, even over a later "connect", so a row can end live
    // and still expect true.
    bool Released = false;
    // The strongest request of the run, not the last one: std::max relies on the order of TAsk's
    // values.
    TAsk Ask = TAsk::Nothing;

    void Take(TCameraConnection::TDecision decision) {
        Released |= decision.Release;
        Ask = std::max(Ask, decision.Ask);
    }

    // Strips the keys off the end of the line and takes what remains as the event. "watch started
    // /dev/video0 /dev/video2" becomes the event "watch started" with the two keys in that order,
    // and "listed -" becomes "listed" with an empty list.
    void Play(const QString& line) {
        QStringList words = line.split(QLatin1Char(' '));
        QStringList keys;
        // At least one word is left, so a line always keeps an event name.
        while (words.size() > 1 &&
               (words.last().startsWith(QLatin1Char('/')) || words.last() == QLatin1String("-"))) {
            if (words.last() != QLatin1String("-"))
                keys.prepend(words.last());
            words.removeLast();
        }
        const QString event = words.join(QLatin1Char(' '));
        // value() gives an empty string when the line has no key, where at() or first() would
        // assert.
        const QString key = keys.value(0);
        if (event == QLatin1String("connect"))
            Connection.Connect();
        else if (event == QLatin1String("listed"))
            Take(Connection.Listed(keys));
        else if (event == QLatin1String("chosen"))
            Take(Connection.Chosen(key, Present));
        else if (event == QLatin1String("not found"))
            Take(Connection.NotFound());
        else if (event == QLatin1String("open failed"))
            Take(Connection.OpenFailed(TCameraConnection::TFailure::Device));
        else if (event == QLatin1String("frame"))
            Connection.FirstFrame();
        else if (event == QLatin1String("no picture"))
            Connection.NoPictureYet();
        else if (event == QLatin1String("error"))
            Take(Connection.StreamFailed(TCameraConnection::TFailure::Device));
        else if (event == QLatin1String("spoilt"))
            Take(Connection.StreamFailed(TCameraConnection::TFailure::Spoilt));
        else if (event == QLatin1String("missing element"))
            Take(Connection.StreamFailed(TCameraConnection::TFailure::MissingElement));
        else if (event == QLatin1String("added")) {
            Present.push_back(Found(key));
            Take(Connection.CameraAdded(key, Present));
        } else if (event == QLatin1String("removed")) {
            std::erase_if(Present,
                          [&](const TFoundCamera& found) { return found.Camera.Key == key; });
            Take(Connection.CameraRemoved(key, Present));
        } else if (event == QLatin1String("watch started")) {
            Present.clear();
            for (const QString& started : keys)
                Present.push_back(Found(started));
            Take(Connection.WatchStarted(Present));
        } else {
            // Makes a mistyped event fail the row. QFAIL returns from Play alone, so the caller
            // still plays the remaining events.
            QFAIL(qPrintable(QStringLiteral("no such event: ") + line));
        }
    }
};

} // namespace

// A row's preference and known cameras are set up, a first Connect is made, the events are played
// into a TRun, and the end state is compared with the columns. Status and key are those at the
// end, whereas released and ask sum up the whole run.
class TestCameraConnection : public QObject {
    Q_OBJECT

private slots:
    // The preference is shared by the whole process. disconnectedHearsNothing does not set its
    // own, so one left over from a row would reach it.
    void cleanup() { TCameraChoice::SetPreferred({}); }

    void eventOrders_data() {
        QTest::addColumn<QStringList>("present"); // what the watch knows before the connect
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");   // the camera shown or being connected
        QTest::addColumn<bool>("released"); // the attempt and the pipeline let go of
        QTest::addColumn<int>("ask");       // a new connect asked for
        const QStringList both{webcam, other};
        // The usual way to a picture, which many rows continue with events of their own.
        const QStringList live{"listed " + webcam + " " + other, "chosen " + webcam, "frame"};
        // Takes the events by value, so that appending to them leaves `live` as it was for the
        // next row.
        const auto with = [](QStringList events, const QStringList& more) {
            return events << more;
        };
        // The columns hold plain ints, so the enum values are converted here and again when
        // compared.
        const int lost = int(TStatus::Lost);
        // A request that holds just as long as the window has no picture, unlike Anyway, which is
        // made even while one is shown.
        const int standIn = int(TAsk::WhileWithoutPicture);
        const int nothing = int(TAsk::Nothing);

        QTest::newRow("live") << both << QString() << live << int(TStatus::Live) << webcam << false
                              << nothing;
        // A USB unplug: the read fails at once, the watch tells a moment later.
        QTest::newRow("error, then the removal")
            << both << QString() << with(live, {"error", "removed " + webcam}) << lost << QString()
            << true << standIn;
        // The camera may still be plugged in, so the error releases it without asking for a new
        // connect. The request comes with the removal, as the row above shows.
        QTest::newRow("error alone: lost, waiting for news")
            << both << QString() << with(live, {"error"}) << lost << QString() << true << nothing;
        // The same end as in the other order: the removal already released and asked, and the late
        // error must not undo that.
        QTest::newRow("removal, then the error")
            << both << QString() << with(live, {"removed " + webcam, "error"}) << lost << QString()
            << true << standIn;
        // Once webcam is gone the list is empty, so there is nothing to ask a connect for.
        QTest::newRow("error, then the removal, no other camera")
            << QStringList{webcam} << QString() << with(live, {"error", "removed " + webcam})
            << lost << QString() << true << nothing;
        // The camera that went is not the one that failed, so its removal is no reason to connect
        // again.
        QTest::newRow("error, then another camera's removal")
            << both << QString() << with(live, {"error", "removed " + other}) << lost << QString()
            << true << nothing;
        // The connection has to remember which camera failed to open, although its key is already
        // empty. The removal then turns OpenFailed into Lost.
        QTest::newRow("failed open, then the removal")
            << both << QString()
            << QStringList{"listed " + webcam + " " + other, "chosen " + webcam, "open failed",
                           "removed " + webcam}
            << lost << QString() << true << standIn;
        QTest::newRow("missing element, then the removal")
            << both << QString() << with(live, {"missing element", "removed " + webcam}) << lost
            << QString() << true << standIn;
        QTest::newRow("removal while connecting")
            << both << QString()
            << QStringList{"listed " + webcam + " " + other, "chosen " + webcam,
                           "removed " + webcam}
            << lost << QString() << true << standIn;
        // The removal comes while the attempt has listed its cameras but not named one, so it can
        // be judged only at "chosen". Missing from the watch's list is not enough to count as
        // lost: in later rows a camera is chosen while that list is still empty, and it goes on
        // connecting.
        QTest::newRow("removal before the attempt names its camera")
            << both << QString()
            << QStringList{"listed " + webcam + " " + other, "removed " + webcam,
                           "chosen " + webcam}
            << lost << QString() << true << standIn;
        QTest::newRow("removal before naming, no other camera")
            << QStringList{webcam} << QString()
            << QStringList{"listed " + webcam, "removed " + webcam, "chosen " + webcam} << lost
            << QString() << true << nothing;
        // The camera back counts as one that arrived while there is no picture.
        QTest::newRow("removal and return before naming")
            << both << QString()
            << QStringList{"listed " + webcam + " " + other, "removed " + webcam, "added " + webcam,
                           "chosen " + webcam}
            << int(TStatus::Connecting) << webcam << false << standIn;
        QTest::newRow("another camera's removal while live")
            << both << QString() << with(live, {"removed " + other}) << int(TStatus::Live) << webcam
            << false << nothing;
        // The watch's start lists a camera that the first connect did not see.
        QTest::newRow("arrival during the start, after none was found")
            << QStringList() << QString()
            << QStringList{"listed -", "not found", "watch started " + webcam}
            << int(TStatus::NoCamera) << QString() << true << standIn;
        // NotFound is given no list, so the connection must keep what the watch's start told it
        // until the attempt reports that it found nothing.
        QTest::newRow("arrival during the start, told before the attempt listed")
            << QStringList() << QString()
            << QStringList{"watch started " + webcam, "listed -", "not found"}
            << int(TStatus::NoCamera) << QString() << true << standIn;
        // The start names a camera the attempt had already listed, so it is no arrival and asks
        // for nothing.
        QTest::newRow("the start lists what the connect saw")
            << QStringList() << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "watch started " + webcam,
                           "frame"}
            << int(TStatus::Live) << webcam << false << nothing;
        // /dev/video2 is new to the connection but comes after the camera being connected, so the
        // attempt goes on undisturbed.
        QTest::newRow("arrival during the start, after the camera connecting")
            << QStringList() << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam,
                           "watch started " + webcam + " " + other}
            << int(TStatus::Connecting) << webcam << false << nothing;
        // The chosen key is not among the watch's cameras. The start must neither count it as lost
        // nor ask for webcam in its place.
        QTest::newRow("stand-in drivers, not the watch's cameras")
            << QStringList() << QString()
            << QStringList{"listed /stand-in", "chosen /stand-in", "watch started " + webcam}
            << int(TStatus::Connecting) << "/stand-in" << false << nothing;
        // The preferred camera is worth a new connect, but the running attempt is not released:
        // the request is made while the status stays Connecting.
        QTest::newRow("the preferred camera arrives during the start")
            << QStringList() << other
            << QStringList{"listed " + webcam, "chosen " + webcam,
                           "watch started " + webcam + " " + other}
            << int(TStatus::Connecting) << webcam << false << standIn;
        // The failed open released the attempt, and the arrival adds the request. The status stays
        // OpenFailed until the window connects again.
        QTest::newRow("arrival after a failed open")
            << QStringList{webcam} << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "open failed", "added " + other}
            << int(TStatus::OpenFailed) << QString() << true << standIn;
        QTest::newRow("the preferred camera back while another stands in")
            << QStringList{other} << webcam
            << QStringList{"listed " + other, "chosen " + other, "frame", "added " + webcam}
            << int(TStatus::Live) << other << false << int(TAsk::Anyway);
        // Without a preferred camera, the camera shown first is the one others stand in for.
        QTest::newRow("the camera shown first back while another stands in")
            << both << QString()
            << with(live, {"removed " + webcam, "connect", "listed " + other, "chosen " + other,
                           "frame", "added " + webcam})
            << int(TStatus::Live) << other << true << int(TAsk::Anyway);
        // With no preference, the camera shown first is other itself, so it stands in for nothing,
        // and webcam's lower number is no reason to interrupt a picture.
        QTest::newRow("a camera before the one shown first, arriving while live")
            << QStringList{other} << QString()
            << QStringList{"listed " + other, "chosen " + other, "frame", "added " + webcam}
            << int(TStatus::Live) << other << false << nothing;
        QTest::newRow("arrival while live is left alone")
            << QStringList{webcam} << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "frame", "added " + other}
            << int(TStatus::Live) << webcam << false << nothing;
        QTest::newRow("no picture yet, then a frame")
            << both << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "no picture", "frame"}
            << int(TStatus::Live) << webcam << false << nothing;
        // Compare "error alone": the same device error gives Lost after a frame and OpenFailed
        // before one, even when "no picture" came in between.
        QTest::newRow("error before a frame")
            << both << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "no picture", "error"}
            << int(TStatus::OpenFailed) << QString() << true << nothing;
        // Spoilt frames show that the camera did open, so the status is Lost even though no frame
        // was shown.
        QTest::newRow("frames that never decode whole, before a frame")
            << both << QString()
            << QStringList{"listed " + webcam, "chosen " + webcam, "no picture", "spoilt"} << lost
            << QString() << true << nothing;
    }

    void eventOrders() {
        QFETCH(QStringList, present);
        QFETCH(QString, preferred);
        QFETCH(QStringList, events);
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(bool, released);
        QFETCH(int, ask);
        TCameraChoice::SetPreferred(preferred);
        TRun run;
        // Filled directly rather than by "added" events: the watch knew these cameras already, so
        // the connection hears no arrival.
        for (const QString& camera : present)
            run.Present.push_back(Found(camera));
        // The first connect is implied, which is why the rows begin with "listed" or "watch
        // started". A "connect" within a row is a second one.
        run.Connection.Connect();
        for (const QString& event : events)
            run.Play(event);
        QCOMPARE(int(run.Connection.Status()), status);
        QCOMPARE(run.Connection.Key(), key);
        QCOMPARE(run.Released, released);
        QCOMPARE(int(run.Ask), ask);
    }

    // Whatever was heard before, a disconnected window wants no camera and hears nothing.
    void disconnectedHearsNothing() {
        TRun run;
        run.Present = {Found(webcam), Found(other)};
        run.Connection.Connect();
        for (const QString& event : QStringList{"listed " + webcam, "chosen " + webcam, "error"})
            run.Play(event);
        run.Connection.Disconnect();
        // The error before the disconnect has set the flag. Ask needs no reset, as an error alone
        // asks for nothing.
        run.Released = false;
        // The removal is the telling event: still connected, it would ask for the other camera, as
        // in "error, then the removal".
        for (const QString& event : QStringList{"removed " + webcam, "added " + webcam,
                                                "watch started " + webcam, "error"})
            run.Play(event);
        QCOMPARE(run.Connection.Status(), TStatus::Idle);
        QVERIFY(!run.Connection.WantsCamera());
        QVERIFY(!run.Released);
        QCOMPARE(run.Ask, TAsk::Nothing);
    }
};

// The connection is plain state driven by calls, so neither a display nor GStreamer's
// initialisation is needed.
QTEST_GUILESS_MAIN(TestCameraConnection)
#include "tst_camera_connection.moc"
