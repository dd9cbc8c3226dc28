/*
 * Translates errno and EAI_* codes into WinSock numbers with two switch tables, the lookup table
 * passing EAI_SYSTEM on to the errno table.
 */
#include "platform/socket_error.h"

#include <cerrno>
#include <netdb.h>

namespace tarvik {

int WsaFromErrno(int err)
{
    switch (err) {
    case 0: return WSA_OK;
    case EINTR: return WSAEINTR;
    case EINVAL: return WSAEINVAL;
    // Several errno values share one number, so the mapping cannot be reversed; a caller that
    // needs the exact cause must keep errno itself.
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS:
    case EALREADY: return WSAEINPROGRESS;
    case ENOTSOCK:
    case EBADF: return WSAENOTSOCK;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN:
    case ENETUNREACH: return WSAENETDOWN;
    case ECONNABORTED:
    case EPIPE: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // For example, errno 13 has no case above and gives 20013.
    default: return 20000 + err;
    }
}

int WsaFromLookupError(int eai, int errnoValue)
{
    switch (eai) {
    case 0: return WSA_OK;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSAENOBUFS;
    // EAI_SYSTEM says just that the cause is in errno. The caller passes that value in, read right
    // after the failed call, before another call can change it.
    case EAI_SYSTEM: return WsaFromErrno(errnoValue);
    default: return WSANO_RECOVERY;
    }
}

} // namespace tarvik
