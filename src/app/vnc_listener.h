// Qt's vnc platform serves the window on every network interface, without a
// password, and takes no option to choose the address. The window holds the
// blog's password, so the program moves that listener to one address: the
// platform's addr= option (an IPv4 address), 127.0.0.1 when it has none;
// addr=0.0.0.0 keeps Qt's listener on every interface. Reach a window on
// 127.0.0.1 from elsewhere through an SSH tunnel
// (ssh -L 5900:127.0.0.1:5900 host).
#pragma once

#include <string>

namespace ferrowick::app {

// The platform Qt is asked for: the last -platform (or --platform) argument,
// else QT_QPA_PLATFORM; "" when neither. Read before the application object
// takes -platform out of argv.
std::string RequestedPlatform(int argc, char** argv);

// When the platform in use is vnc: moves its listener as above and says so on
// standard error. `requested` is RequestedPlatform(). False (after a line on
// standard error) when the listener could not be moved, and the window
// would be out of reach; true otherwise, also on any other platform.
bool BindVncListener(const std::string& requested);

}  // namespace ferrowick::app
