// The one translation from a Linux errno to a BeOS status code.
#include <Errors.h>

#include <errno.h>

// Takes a positive errno value, not a status code: a negative number matches no case and comes
// back as B_ERROR. BLocker passes its pthread errors through here, and strerror() searches this
// switch backwards to find the errno behind a POSIX code. A new case therefore changes both the
// status and the text programs see.
extern "C" int errno_to_status(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		case EACCES: return B_PERMISSION_DENIED;
		case EINVAL: return B_BAD_VALUE;
		case EBUSY: return B_BUSY;
		case EPERM: return B_NOT_ALLOWED;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// EWOULDBLOCK is the same number on Linux, so it is covered here and a case of its own
		// would not compile.
		case EAGAIN: return B_WOULD_BLOCK;
		case EBADF: return B_FILE_ERROR;
		case EEXIST: return B_FILE_EXISTS;
		// Always the entry code, never B_FILE_NOT_FOUND, so callers testing for a missing file
		// have to compare with B_ENTRY_NOT_FOUND.
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case EMFILE: return B_NO_MORE_FDS;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case EISDIR: return B_IS_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EXDEV: return B_CROSS_DEVICE_LINK;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case EFAULT: return B_BAD_ADDRESS;
		// From here on each errno has a B_POSIX_ code of its own. Keep these one to one:
		// strerror() tries errnos from 1 to 255 and takes the first that gives the code, so of two
		// errnos sharing a code only the lower would supply the text. B_POSIX_ECONNREFUSED, for
		// example, leads back to errno 111 on Linux.
		case ECANCELED: return B_POSIX_ECANCELED;
		case E2BIG: return B_POSIX_E2BIG;
		case ECHILD: return B_POSIX_ECHILD;
		case EDEADLK: return B_POSIX_EDEADLK;
		case EFBIG: return B_POSIX_EFBIG;
		case EMLINK: return B_POSIX_EMLINK;
		case ENFILE: return B_POSIX_ENFILE;
		case ENODEV: return B_POSIX_ENODEV;
		case ENOLCK: return B_POSIX_ENOLCK;
		case ENOSYS: return B_POSIX_ENOSYS;
		case ENOTTY: return B_POSIX_ENOTTY;
		case ENXIO: return B_POSIX_ENXIO;
		case ESPIPE: return B_POSIX_ESPIPE;
		case ESRCH: return B_POSIX_ESRCH;
		case EDOM: return B_POSIX_EDOM;
		case ERANGE: return B_POSIX_ERANGE;
		case EPROTOTYPE: return B_POSIX_EPROTOTYPE;
		case EPROTONOSUPPORT: return B_POSIX_EPROTONOSUPPORT;
		case EPFNOSUPPORT: return B_POSIX_EPFNOSUPPORT;
		case EAFNOSUPPORT: return B_POSIX_EAFNOSUPPORT;
		case EADDRINUSE: return B_POSIX_EADDRINUSE;
		case EADDRNOTAVAIL: return B_POSIX_EADDRNOTAVAIL;
		case ENETDOWN: return B_POSIX_ENETDOWN;
		case ENETUNREACH: return B_POSIX_ENETUNREACH;
		case ENETRESET: return B_POSIX_ENETRESET;
		case ECONNABORTED: return B_POSIX_ECONNABORTED;
		case ECONNRESET: return B_POSIX_ECONNRESET;
		case EISCONN: return B_POSIX_EISCONN;
		case ENOTCONN: return B_POSIX_ENOTCONN;
		case ESHUTDOWN: return B_POSIX_ESHUTDOWN;
		case ECONNREFUSED: return B_POSIX_ECONNREFUSED;
		case EHOSTUNREACH: return B_POSIX_EHOSTUNREACH;
		case ENOPROTOOPT: return B_POSIX_ENOPROTOOPT;
		case ENOBUFS: return B_POSIX_ENOBUFS;
		case EINPROGRESS: return B_POSIX_EINPROGRESS;
		case EALREADY: return B_POSIX_EALREADY;
		case EILSEQ: return B_POSIX_EILSEQ;
		case ENOMSG: return B_POSIX_ENOMSG;
		case ESTALE: return B_POSIX_ESTALE;
		case EOVERFLOW: return B_POSIX_EOVERFLOW;
		case EMSGSIZE: return B_POSIX_EMSGSIZE;
		// Also covers ENOTSUP, which has the same value on Linux; B_POSIX_ENOTSUP is thus not
		// returned from here.
		case EOPNOTSUPP: return B_POSIX_EOPNOTSUPP;
		case ENOTSOCK: return B_POSIX_ENOTSOCK;
		case EHOSTDOWN: return B_POSIX_EHOSTDOWN;
		case EBADMSG: return B_POSIX_EBADMSG;
		case EDESTADDRREQ: return B_POSIX_EDESTADDRREQ;
		case EDQUOT: return B_POSIX_EDQUOT;
		case EIDRM: return B_POSIX_EIDRM;
		case EMULTIHOP: return B_POSIX_EMULTIHOP;
		case ENODATA: return B_POSIX_ENODATA;
		case ENOLINK: return B_POSIX_ENOLINK;
		case ENOSR: return B_POSIX_ENOSR;
		case ENOSTR: return B_POSIX_ENOSTR;
		case EPROTO: return B_POSIX_EPROTO;
		case ETIME: return B_POSIX_ETIME;
		case ETXTBSY: return B_POSIX_ETXTBSY;
		// Unknown errnos all become B_ERROR, so the original number is lost to the caller.
		default: return B_ERROR;
	}
}
