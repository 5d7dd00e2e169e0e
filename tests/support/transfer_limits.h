// Transfer limits for the tests against the loopback server.
#pragma once

#include "services/download.h"

namespace testsupport {

// Short limits, so that a stall is seen within about a second: libcurl
// averages the speed over several seconds, so the floor is set well above
// what a stalled server sends.
inline TransferLimits ShortTransferLimits()
{
    TransferLimits limits;
    limits.m_ConnectMs = 2000;
    limits.m_LowSpeedBytes = 1000;
    limits.m_LowSpeedSeconds = 1;
    return limits;
}

} // namespace testsupport
