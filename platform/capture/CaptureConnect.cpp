#include "CaptureConnect.h"

#include "CaptureDrivers.h"

TCaptureConnect::TCaptureConnect(int index, QSize window,
                                 TCapturePipeline::TNotifications notifications,
                                 std::chrono::milliseconds firstFrameWait,
                                 std::function<void()> finished)
    : FThread([this, index, window, notifications = std::move(notifications), firstFrameWait,
               finished = std::move(finished)]() mutable {
          const TCaptureDriverList drivers = CaptureDrivers();
          if (index >= 0 && index < int(drivers.size())) {
              const TCaptureDriver& driver = drivers[index];
              FOutcome.Found = true;
              FOutcome.Key = driver.Key();
              FOutcome.Name = driver.Name;
              FOutcome.Pipeline = TCapturePipeline::Open(driver, window, std::move(notifications),
                                                         firstFrameWait, FCancelled);
          }
          finished();
      }) {}

TCaptureConnect::~TCaptureConnect() {
    FCancelled = true;
    if (FThread.joinable())
        FThread.join();
}

TCaptureConnect::TOutcome TCaptureConnect::Take() {
    if (FThread.joinable())
        FThread.join();
    return std::move(FOutcome);
}
