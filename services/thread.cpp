// The workers' shared flags and the probe's start.
#include "services/thread.h"

std::atomic<int> RunningWorkers{0};
std::atomic<bool> PictureIndexReady{false};
std::atomic<bool> PictureProbeRunning{false};
std::atomic<CThreadPictures*> PictureThread{nullptr};

void StartPictureServerProbe()
{
    // No picture server is known yet: the probe ends at once, without the
    // index, so that the grids may start it again later.
    PictureProbeRunning = false;
}
