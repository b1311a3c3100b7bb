#include "FramePacing.h"

#include <QtTest>

namespace {

constexpr qint64 ms = 1000; // the pacing counts microseconds

char Letter(TFramePacing::TVerdict verdict) {
    switch (verdict) {
    case TFramePacing::TVerdict::Show:
        return 'S';
    case TFramePacing::TVerdict::Decode:
        return 'D';
    case TFramePacing::TVerdict::Skip:
        break;
    }
    return '-';
}

// What the decoder makes of the i-th frame when it is let through: '+' a frame, 'x' nothing,
// '?' no answer before the next frame comes; the pattern repeats.
char DecoderAnswer(const QString& decoder, int i) {
    return decoder.at(i % decoder.size()).toLatin1();
}

} // namespace

// When a frame is due on the screen, and when a camera whose frames keep failing counts as
// lost, for frames arriving at given times.
class TestFramePacing : public QObject {
    Q_OBJECT

private slots:
    // Verdicts: 'S' decoded for the screen, 'D' decoded though not shown, '-' skipped.
    void framesDueOnTheScreen_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<QList<int>>("arrivals"); // milliseconds
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("takenAfter"); // by the screen, after decoding; -1: never
        QTest::addColumn<QString>("verdicts");
        const QList<int> twiceTheRate{0, 33, 66, 99, 132, 165};

        QTest::newRow("camera at the preview rate")
            << 66 << true << QList<int>{0, 66, 132, 198} << "+" << 0 << "SSSS";
        QTest::newRow("camera at twice the rate: every other frame")
            << 66 << true << twiceTheRate << "+" << 0 << "S-S-S-";
        QTest::newRow("a frame a little early is due")
            << 66 << true << QList<int>{0, 55, 110} << "+" << 0 << "SS-";
        QTest::newRow("a stream that fell behind counts afresh")
            << 66 << true << QList<int>{0, 200, 233, 266} << "+" << 0 << "SS-S";
        QTest::newRow("no period: every frame")
            << 0 << true << QList<int>{0, 1, 2, 3} << "+" << 0 << "SSSS";
        QTest::newRow("one frame waits for the screen at a time")
            << 66 << true << QList<int>{0, 66, 132} << "+" << -1 << "S--";
        QTest::newRow("the screen takes its frames late")
            << 66 << true << QList<int>{0, 66, 132, 198, 264} << "+" << 100 << "S-S-S";
        QTest::newRow("a frame the decoder drops leaves its turn to the next")
            << 66 << true << twiceTheRate << "++x+++" << 0 << "S-SSS-";
        QTest::newRow("a frame without answer counts as dropped when the next comes")
            << 66 << true << twiceTheRate << "++?+++" << 0 << "S-SSS-";
        QTest::newRow("every frame dropped: each next one tried")
            << 66 << true << twiceTheRate << "x" << 0 << "SSSSSS";
        QTest::newRow("not shown: decoded until one comes out")
            << 66 << false << QList<int>{0, 33, 66, 99} << "xx+x" << 0 << "DDD-";
    }

    void framesDueOnTheScreen() {
        QFETCH(int, period);
        QFETCH(bool, showing);
        QFETCH(QList<int>, arrivals);
        QFETCH(QString, decoder);
        QFETCH(int, takenAfter);
        QFETCH(QString, verdicts);
        TFramePacing pacing;
        pacing.SetPeriod(period * ms);
        pacing.SetShowing(showing);
        qint64 takenAt = -1; // when the screen takes the frame waiting for it; -1: never
        QString result;
        for (int i = 0; i < arrivals.size(); ++i) {
            const qint64 now = arrivals[i] * ms;
            if (takenAt >= 0 && takenAt <= now) {
                pacing.Taken();
                takenAt = -1;
            }
            const TFramePacing::TVerdict verdict = pacing.Arrived(now);
            result += QLatin1Char(Letter(verdict));
            const char answer = DecoderAnswer(decoder, i);
            if (verdict == TFramePacing::TVerdict::Skip || answer == '?')
                continue;
            const bool waits = pacing.Decoded(now, answer == '+');
            QCOMPARE(waits, verdict == TFramePacing::TVerdict::Show && answer == '+');
            if (waits && takenAfter >= 0)
                takenAt = now + takenAfter * ms;
        }
        QCOMPARE(result, verdicts);
    }

    // The screen may begin showing while the first frame, let through only to learn that
    // the stream runs, is being decoded: that frame is shown, not the next one.
    void showingBeginsWhileTheFirstFrameDecodes_data() {
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("verdicts"); // of the frames at 33, 66 and 99 ms
        QTest::newRow("decoded: shown, and the next frame is due a period later")
            << true << true << "-S-";
        QTest::newRow("not decoded: the next frame is shown") << false << false << "S-S";
    }
    void showingBeginsWhileTheFirstFrameDecodes() {
        QFETCH(bool, decoded);
        QFETCH(bool, waits);
        QFETCH(QString, verdicts);
        TFramePacing pacing;
        pacing.SetPeriod(66 * ms);
        QCOMPARE(Letter(pacing.Arrived(0)), 'D');
        pacing.SetShowing(true);
        pacing.Taken(); // the screen looks, and finds no frame yet
        QCOMPARE(pacing.Decoded(2 * ms, decoded), waits);
        QString result;
        for (const int at : {33, 66, 99}) {
            pacing.Taken();
            const TFramePacing::TVerdict verdict = pacing.Arrived(at * ms);
            result += QLatin1Char(Letter(verdict));
            if (verdict != TFramePacing::TVerdict::Skip)
                pacing.Decoded(at * ms, true);
        }
        QCOMPARE(result, verdicts);
    }

    void streamThatKeepsFailing_data() {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<QString>("decoder"); // for frames 33 ms apart, 200 of them
        QTest::addColumn<int>("lostAt");      // milliseconds; -1: never
        const QString failing(200, QLatin1Char('x'));

        // The first failure is at 0 ms; the first frame 3 s after it comes at 3003 ms.
        QTest::newRow("every frame fails") << true << "x" << 3003;
        QTest::newRow("every frame fails, nothing shown") << false << "x" << 3003;
        QTest::newRow("every third frame fails") << true << "++x" << -1;
        QTest::newRow("one good frame every two seconds")
            << true << QString(60, QLatin1Char('x')) + QLatin1Char('+') << -1;
        // Frames 0-50 fail, 51 (1683 ms) is shown; 52 is not due yet, so the run starts
        // afresh at 53 (1749 ms).
        QTest::newRow("a good frame starts the count afresh")
            << true << QString(51, QLatin1Char('x')) + QLatin1Char('+') + failing << 4752;
        QTest::newRow("nothing shown after the first frame: nothing tried")
            << false << QLatin1Char('+') + failing << -1;
        // Each frame's silence is known when the next comes: the run starts at 33 ms.
        QTest::newRow("no answer from the decoder") << true << "?" << 3036;
    }

    void streamThatKeepsFailing() {
        QFETCH(bool, showing);
        QFETCH(QString, decoder);
        QFETCH(int, lostAt);
        TFramePacing pacing;
        pacing.SetPeriod(66 * ms);
        pacing.SetShowing(showing);
        int lost = -1;
        for (int i = 0; i < 200 && lost < 0; ++i) {
            const qint64 now = i * 33 * ms;
            const char answer = DecoderAnswer(decoder, i);
            if (pacing.Arrived(now) != TFramePacing::TVerdict::Skip && answer != '?' &&
                pacing.Decoded(now, answer == '+'))
                pacing.Taken();
            if (pacing.Lost())
                lost = i * 33;
        }
        QCOMPARE(lost, lostAt);
    }
};

QTEST_MAIN(TestFramePacing)
#include "tst_frame_pacing.moc"
