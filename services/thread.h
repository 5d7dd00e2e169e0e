// The workers' shared flags and the picture-server probe's start. The worker
// threads themselves (list passes, suggestions, the probe, the picture
// download) come with the online services; until then the probe finds no
// picture server and ends at once.
#pragma once

#include <atomic>

class CThreadPictures;

// Workers count themselves here while they run; the main window waits for
// them at exit by polling it.
extern std::atomic<int> RunningWorkers;
// Set by the probe once the picture index is loaded.
extern std::atomic<bool> PictureIndexReady;
// Set just before the probe starts, cleared by the probe when it ends.
extern std::atomic<bool> PictureProbeRunning;
// The picture download thread while it runs.
extern std::atomic<CThreadPictures*> PictureThread;

// Starts the picture-server probe (a worker of kind 6).
void StartPictureServerProbe();
