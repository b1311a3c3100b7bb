#include "CaptureConnect.h"

#include "CaptureDrivers.h"

TCaptureConnect::TCaptureConnect(int index, QSize window,
                                 TCapturePipeline::TNotifications notifications,
                                 std::function<void()> finished)
    : FThread([this, index, window, notifications = std::move(notifications),
               finished = std::move(finished)]() mutable {
          const TCaptureDriverList drivers = CaptureDrivers();
          if (index >= 0 && index < int(drivers.size())) {
              const TCaptureDriver& driver = drivers[index];
              FOutcome.Found = true;
              FOutcome.Key = driver.Key();
              FOutcome.Name = driver.Name;
              TCapturePipeline::TStart started =
                  TCapturePipeline::Start(driver, window, std::move(notifications));
              FOutcome.Pipeline = std::move(started.Pipeline);
              FOutcome.Failure = started.Failure;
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
