// Which camera the program shows: the order of the cameras, the preferred camera, and the
// key that tells each camera from the others.
#include "CameraChoice.h"
#include "CameraWatch.h"
#include "CaptureDrivers.h"
#include "GStreamer.h"
#include "support/CaptureTestSupport.h"
#include "support/FakeCameras.h"

#include <QtTest>

// QVariant holds the table columns for QTest, so these types have to be metatypes, both as a
// column of their own and as the elements of a QList column.
Q_DECLARE_METATYPE(TFoundCamera)
Q_DECLARE_METATYPE(TFakeCamera)

namespace {

// A camera that the V4L2 provider found itself.
TFoundCamera V4l2(const QString& path, bool colour = true) {
    // The path doubles as the key, so a preferred "/dev/video1" matches such a camera by both. The
    // last value marks it as found by the V4L2 provider itself.
    return {{path, QStringLiteral("camera %1").arg(path), path, colour}, true};
}

// A V4L2 camera as a media server offers it too.
TFoundCamera ThroughServer(const QString& path, bool colour = true) {
    // Key and path equal those of V4l2() for the same path while the name differs, so a pair of
    // them can be recognised as one camera by the path but not by the name.
    return {{path, QStringLiteral("camera %1 (server)").arg(path), path, colour}, false};
}

// A camera without a device path.
TFoundCamera Other(const QString& key, const QString& name, bool colour = true) {
    // With an empty path there is no device number to sort by. Key and name are given apart, so
    // that twins can share a name and still have different keys.
    return {{key, name, {}, colour}, false};
}

} // namespace

// The tables go from pure functions to the real watch: order and worthConnecting pass hand-made
// lists to TCameraChoice, keys describes single fake devices, and machineCamerasInChoiceOrder
// plugs fakes in and reads them back through the watch. The preferred camera and the plugged fakes
// outlive a row, so cleanup has to reset both.
class TestCameraChoice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        InitGStreamer();
        FakeCameras::Register();
    }

    // Runs after each row. The wait comes after the unplugging, so that one row's cameras are gone
    // from the watch before the next row plugs in its own.
    void cleanup() {
        TCameraChoice::SetPreferred({});
        FakeCameras::UnplugAll();
        QVERIFY(AwaitCameraWatch());
    }

    void order_data() {
        QTest::addColumn<QList<TFoundCamera>>("found");
        QTest::addColumn<QString>("preferred");
        // Indexes into `found`, in the order expected. A camera dropped as a duplicate has no
        // index here.
        QTest::addColumn<QList<int>>("order");
        // Sorted as text, video10 would come before video2 and give 2, 0, 1. Compared as numbers,
        // 0 < 2 < 10 gives 2, 1, 0.
        QTest::newRow("V4L2 by path, numbers as numbers")
            << QList{V4l2("/dev/video10"), V4l2("/dev/video2"), V4l2("/dev/video0")} << QString()
            << QList<int>{2, 1, 0};
        // "node b" stays ahead of "node a": cameras without a path are not sorted by key or name,
        // they just follow the V4L2 ones.
        QTest::newRow("V4L2 before other kinds, which keep their order")
            << QList{Other("node b", "B"), V4l2("/dev/video1"), Other("node a", "A"),
                     V4l2("/dev/video0")}
            << QString() << QList<int>{3, 1, 0, 2};
        // Index 1 is dropped in favour of index 2, which has the same path but comes from the V4L2
        // provider. Index 0 has no such counterpart and stays, after video0 by its number.
        QTest::newRow("one camera through two providers: the V4L2 provider's, once")
            << QList{ThroughServer("/dev/video2"), ThroughServer("/dev/video0"),
                     V4l2("/dev/video0")}
            << QString() << QList<int>{2, 0};
        // Colour weighs more than the provider: the node at index 2 comes before the grey
        // /dev/video0. Within the grey group the paths 0, 2, 3 decide again, hence 0, 4, 3.
        QTest::newRow("colour first, the others after in their order")
            << QList{V4l2("/dev/video0", false), V4l2("/dev/video1"), Other("node", "N"),
                     V4l2("/dev/video3", false), V4l2("/dev/video2", false)}
            << QString() << QList<int>{1, 2, 0, 4, 3};
        // Grey cameras are put last, not left out, so a machine with nothing else still gets a
        // camera.
        QTest::newRow("no colour camera")
            << QList{V4l2("/dev/video1", false), V4l2("/dev/video0", false)} << QString()
            << QList<int>{1, 0};
        // An equal name with no path is not taken for a duplicate, and "#2" stays first because it
        // was found first.
        QTest::newRow("twins without a path: both, in the order found")
            << QList{Other("Twin #2", "Twin"), Other("Twin #1", "Twin")} << QString()
            << QList<int>{0, 1};
        // The preference overrides the colour rule for that one camera. The others follow in their
        // usual order.
        QTest::newRow("preferred by path, even without colour")
            << QList{V4l2("/dev/video0"), V4l2("/dev/video1", false), V4l2("/dev/video2")}
            << QString("/dev/video1") << QList<int>{1, 0, 2};
        // The key here is "node", so the match can come from the name alone.
        QTest::newRow("preferred by name")
            << QList{V4l2("/dev/video0"), Other("node", "Network Camera"), V4l2("/dev/video1")}
            << QString("Network Camera") << QList<int>{1, 0, 2};
        // Both twins carry the name "Twin", so the key is what picks index 1.
        QTest::newRow("preferred by key: the second twin")
            << QList{Other("Twin #1", "Twin"), Other("Twin #2", "Twin")} << QString("Twin #2")
            << QList<int>{1, 0};
        // A preference that matches nothing changes nothing: the result is the usual order, not an
        // empty list.
        QTest::newRow("preferred camera missing") << QList{V4l2("/dev/video1"), V4l2("/dev/video0")}
                                                  << QString("/dev/video9") << QList<int>{1, 0};
        QTest::newRow("nothing found")
            << QList<TFoundCamera>{} << QString("/dev/video0") << QList<int>{};
    }

    void order() {
        QFETCH(QList<TFoundCamera>, found);
        QFETCH(QString, preferred);
        QFETCH(QList<int>, order);
        // Order takes and returns std::vector, while the columns are QList, so the lists are
        // converted on the way in and out.
        const std::vector<int> result =
            TCameraChoice::Order(std::vector<TFoundCamera>(found.begin(), found.end()), preferred);
        QCOMPARE(QList<int>(result.begin(), result.end()), order);
    }

    void keys_data() {
        QTest::addColumn<TFakeCamera>("camera");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key"); // empty: the name with a number of this process
        const QByteArray caps("video/x-raw,format=YUY2,width=640,height=480");
        QTest::newRow("V4L2 device path")
            << TFakeCamera{"/dev/video2", "USB HD Webcam", caps} << "/dev/video2"
            << "/dev/video2";
        // The fourth value is the fake's source, left empty, and the fifth its properties. The
        // path has to win over node.name, or one camera offered by two providers would get two
        // keys.
        QTest::newRow("device path before a media server's names")
            << TFakeCamera{"/dev/video2",
                           "USB HD Webcam",
                           caps,
                           {},
                           {{"node.name", "v4l2_input.a"}}}
            << "/dev/video2"
            << "/dev/video2";
        // Both properties are present: the node name is taken and the serial number 57 is passed
        // over.
        QTest::newRow("a media server's node name")
            << TFakeCamera{{},
                           "Built-in Camera",
                           caps,
                           {},
                           {{"node.name", "libcamera_input.cam0"}, {"object.serial", "57"}}}
            << QString() << "libcamera_input.cam0";
        QTest::newRow("its serial number alone")
            << TFakeCamera{{}, "Built-in Camera", caps, {}, {{"object.serial", "57"}}} << QString()
            << "57";
        // With neither a path nor properties, the key is made of the name, " #" and a number, so
        // the row cannot state it and leaves it empty.
        QTest::newRow("nothing unique")
            << TFakeCamera{{}, "Twin Camera", caps} << QString() << QString();
    }

    void keys() {
        QFETCH(TFakeCamera, camera);
        QFETCH(QString, path);
        QFETCH(QString, key);
        const TGstDevice device = FakeCameras::Device(camera);
        const TCamera described = DescribeCamera(device.get()).Camera;
        QCOMPARE(described.Path, path);
        QCOMPARE(described.Name, camera.Name);
        if (!key.isEmpty())
            QCOMPARE(described.Key, key);
        // The same device keeps its key; a twin of the same name and properties gets its own
        // only when nothing else tells them apart.
        QCOMPARE(DescribeCamera(device.get()).Camera.Key, described.Key);
        // A second device made from the same description. With a path, node name or serial number
        // it must get the same key as the first; with nothing but a name the two keys must differ,
        // or the twins would count as one camera.
        const TGstDevice twin = FakeCameras::Device(camera);
        const QString twinKey = DescribeCamera(twin.get()).Camera.Key;
        QCOMPARE(twinKey == described.Key, !key.isEmpty());
        if (key.isEmpty())
            QVERIFY(described.Key.startsWith(camera.Name + QStringLiteral(" #")));
    }

    void worthConnecting_data() {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("connecting"); // empty: none
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<bool>("worth");
        // Present, in this order: /dev/video0 "Webcam", "node" "Network Camera", /dev/video2
        // "IR Camera" (grey).
        QTest::newRow("none preferred: any") << QString() << QString() << "node" << true;
        // The camera is grey and last in the usual order, yet worth connecting because it is the
        // preferred one.
        QTest::newRow("the preferred one, by path")
            << "/dev/video2" << QString() << "/dev/video2" << true;
        QTest::newRow("the preferred one, by name")
            << "Network Camera" << QString() << "node" << true;
        // Being first in the usual order does not help /dev/video0 while the preferred /dev/video2
        // is in the list.
        QTest::newRow("another while the preferred one is present")
            << "/dev/video2" << QString() << "/dev/video0" << false;
        QTest::newRow("any while the preferred one is missing")
            << "/dev/video9" << QString() << "node" << true;
        // The order decides between the arrived camera and the one being connected: /dev/video0
        // comes before "node", so it is worth a new attempt. The reverse case further down is not.
        QTest::newRow("one before the camera being connected") << QString() << "node"
                                                               << "/dev/video0" << true;
        QTest::newRow("the preferred one while another is being connected")
            << "/dev/video2"
            << "/dev/video0"
            << "/dev/video2" << true;
        QTest::newRow("one after the camera being connected") << QString() << "/dev/video0"
                                                              << "node" << false;
        // Arrival news about the very camera being connected must not restart its attempt.
        QTest::newRow("the camera being connected itself") << QString() << "node"
                                                           << "node" << false;
    }

    void worthConnecting() {
        QFETCH(QString, preferred);
        QFETCH(QString, connecting);
        QFETCH(QString, arrived);
        QFETCH(bool, worth);
        const std::vector<TFoundCamera> present{
            V4l2("/dev/video0"), Other("node", "Network Camera"), V4l2("/dev/video2", false)};
        // WorthConnecting takes no preferred camera as an argument, so it has to be set before the
        // call.
        TCameraChoice::SetPreferred(preferred);
        QCOMPARE(TCameraChoice::WorthConnecting(arrived, connecting, present), worth);
    }

    // The machine's cameras as the device monitor finds them, here the test's own: the
    // drivers and the cameras the watch lists (as the camera menu shows them) agree.
    void machineCamerasInChoiceOrder_data() {
        QTest::addColumn<QList<TFakeCamera>>("cameras");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("order");
        const TFakeCamera ir{"/dev/video2", "Integrated IR Camera",
                             "video/x-raw,format=GRAY8,width=640,height=360"};
        const TFakeCamera webcam{"/dev/video4", "USB HD Webcam",
                                 "video/x-raw,format=YUY2,width=640,height=480; "
                                 "image/jpeg,width=1280,height=720"};
        const TFakeCamera bayer0{"/dev/video0", "ipu6 0", "video/x-bayer,format=grbg"};
        const TFakeCamera bayer1{"/dev/video1", "ipu6 1", "video/x-bayer,format=grbg"};
        const TFakeCamera network{"", "Network Camera", "video/x-raw,format=NV12"};
        const TFakeCamera twin{"", "Twin Camera", "video/x-raw,format=NV12"};
        // Same path, name and caps as the webcam, with a node name added: what a second provider
        // would offer for one device.
        TFakeCamera webcamThroughServer = webcam;
        webcamThroughServer.Properties = {{"node.name", "v4l2_input.usb-webcam"}};
        // By number video2 would come before video4; the webcam goes first because the IR camera's
        // GRAY8 does not count as colour.
        QTest::newRow("IR camera listed first")
            << QList<TFakeCamera>{ir, webcam} << QString()
            << QStringList{"USB HD Webcam", "Integrated IR Camera"};
        // Bayer counts as not colour, so the network camera leads even without a path, and the
        // other three follow by number: video0, video1, video2.
        QTest::newRow("raw Bayer nodes")
            << QList<TFakeCamera>{bayer1, bayer0, network, ir} << QString()
            << QStringList{"Network Camera", "ipu6 0", "ipu6 1", "Integrated IR Camera"};
        QTest::newRow("only an IR camera")
            << QList<TFakeCamera>{ir} << QString() << QStringList{"Integrated IR Camera"};
        QTest::newRow("one camera offered by two providers, listed once")
            << QList<TFakeCamera>{webcamThroughServer, ir, webcam} << QString()
            << QStringList{"USB HD Webcam", "Integrated IR Camera"};
        QTest::newRow("twins without a path, both listed")
            << QList<TFakeCamera>{twin, twin} << QString()
            << QStringList{"Twin Camera", "Twin Camera"};
        QTest::newRow("preferred by path")
            << QList<TFakeCamera>{ir, webcam} << QString("/dev/video2")
            << QStringList{"Integrated IR Camera", "USB HD Webcam"};
        QTest::newRow("preferred by name")
            << QList<TFakeCamera>{webcam, network} << QString("Network Camera")
            << QStringList{"Network Camera", "USB HD Webcam"};
        QTest::newRow("preferred camera missing")
            << QList<TFakeCamera>{ir, webcam} << QString("/dev/video7")
            << QStringList{"USB HD Webcam", "Integrated IR Camera"};
    }

    void machineCamerasInChoiceOrder() {
        QFETCH(QList<TFakeCamera>, cameras);
        QFETCH(QString, preferred);
        QFETCH(QStringList, order);
        for (const TFakeCamera& camera : cameras)
            FakeCameras::Plug(camera);
        // The preference and the wait both come before the lists are read: the first decides their
        // order, the second lets the watch take in the cameras just plugged.
        TCameraChoice::SetPreferred(preferred);
        QVERIFY(AwaitCameraWatch());
        const TCaptureDriverList drivers = CaptureDrivers();
        const std::vector<TCamera> listed =
            TCameraChoice::Cameras(TCameraWatch::Instance().Present());
        QStringList names;
        QSet<QString> keys;
        for (const TCaptureDriver& driver : drivers) {
            names << driver.Name;
            keys << driver.Key;
        }
        QCOMPARE(names, order);
        // Keys are gathered in a set, so two drivers sharing a key would make it smaller than the
        // list of names. The twins row depends on it, since their names are equal.
        QCOMPARE(keys.size(), names.size());
        // Has to pass before the loop, which indexes `listed` by positions in `drivers`.
        QCOMPARE(listed.size(), drivers.size());
        for (size_t i = 0; i < drivers.size(); ++i) {
            const TCaptureDriver& driver = drivers[i];
            QCOMPARE(listed[i].Key, driver.Key);
            QCOMPARE(listed[i].Name, driver.Name);
            QCOMPARE(listed[i].Path, driver.Path);
            QCOMPARE(listed[i].Colour, driver.Colour);
            // The result is used without a check for the end: the names have already matched the
            // row's, and those belong to plugged cameras. Cameras sharing a name in a row also
            // share path and caps, so the first match will do.
            const auto camera = std::find_if(cameras.begin(), cameras.end(),
                                             [&](auto& c) { return c.Name == driver.Name; });
            QCOMPARE(driver.Path, camera->Path);
            QCOMPARE(driver.Colour,
                     !camera->Caps.contains("GRAY") && !camera->Caps.contains("bayer"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCameraChoice)
#include "tst_camera_choice.moc"
