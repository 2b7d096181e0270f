// WebService: the built-in web service's switch, its listener thread and the gateway connections.
#pragma once

#include <cstdint>

namespace vek {

// The program publishes its open bases to browsers through a gateway (vek-cgi) that a web server runs
// under CGI; the gateway forwards each request over TCP (GatewayFrame.h). The listener runs on a
// thread of its own that only moves frames, serving every connection at once (GatewayListener.h);
// each request is answered on the main thread between actions (DispatchWebRequest), one after
// another, so that no base or window is ever touched by two threads. A request that comes while an
// action runs, or while a modal window, an alert or a delay runs a loop of its own, waits for its end.
//
// The switch and the port are the preferences "ServeDuvODE" and "DuvodePort"; the address the
// preference "DuvodeAddress", 127.0.0.1 unless one is configured (another address is reported when
// the service starts, and shown in the base status windows). Whatever the address, the service
// answers only requests the gateway proves with the secret they share (GatewayProof.h); the secret's
// file is read when the service starts, and made when it is missing.

// Makes the running state match the switch: a running listener whose switch went off, or whose port
// or address changed, is stopped (its thread ends, its connections close unanswered); when the switch
// is on and none runs, a new listening socket is opened and a listener thread started. A socket that
// cannot be had is reported (message 7560), and so is a secret file that cannot be used (7563); the
// service stays stopped then, and the answer is false. A listener on an address other than loopback
// is reported (7564).
[[nodiscard]] bool RestartWebService();
// The command "webvekserver": a port in 81-65535 becomes the port (another nonzero port is refused
// with message 7561 and the old one kept); mode 1 switches the service on, 2 off, others leave the
// switch; then RestartWebService.
void ControlWebService(int32_t mode, int32_t port);
// The switch.
bool IsWebServiceEnabled();
// True while a listener thread is accepting connections.
bool IsWebServiceRunning();
// True while a listener runs on an address other computers can reach (not 127.x.x.x).
bool IsWebServiceOpenToNetwork();
// The port the running listener listens on (0 when stopped); with port 0 asked for in tests, the
// port the system chose.
int32_t WebServicePort();
// Stops the listener at program end, whatever the switch says, and waits for its thread to end; no
// request is answered afterwards.
void StopWebService();

}  // namespace vek
