#pragma once
// Socket errors are reported with the WinSock numbers the program's error
// texts are keyed on. This is the one table that maps the system's errno and
// getaddrinfo codes onto them.

namespace tarvik {

enum WsaError : int {
    WSA_OK = 0,
    WSAEINTR = 10004,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAENOTSOCK = 10038,
    WSAEPROTOTYPE = 10041,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAENOTCONN = 10057,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

// errno value -> WinSock number (unknown values pass through unchanged,
// offset so they cannot collide with a WinSock number: 20000 + errno).
int WsaFromErrno(int err);
// getaddrinfo/getnameinfo result (EAI_*) -> WinSock number.
int WsaFromLookupError(int eai, int errnoValue);

} // namespace tarvik
