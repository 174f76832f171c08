// Compression and TCP sockets of QzClassLib320U.
//
// Qz_Compress wraps data in a small container: "QzCZ", a method byte (1 or
// 2), a format byte (1), two zero bytes, the original length and the CRC-32
// of the original (both 32-bit little endian), then a zlib stream. The
// reader checks the length and the CRC, so a cut or damaged buffer is
// refused rather than half decoded.
//
// Qz_Socket is a TCP connection or a listening socket, Qz_UdpSocket a UDP
// socket connected to one peer. Handles are pointer-sized (intptr_t) with -1
// for "not open". Winsock is started by each socket object that needs it
// and stopped when that object goes.
#pragma once

#include <stdint.h>

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

// ---------------------------------------------------------------------------
// Qz_Compress
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_Compress {
 public:
  enum {
    QZ_COMPRESS_HEADER = 16,  // bytes in front of the zlib stream
    QZ_COMPRESS_FORMS = 1,    // method 1: compiled documents and sessions
    QZ_COMPRESS_FILES = 2,    // method 2: scripts, images, resource files
  };
  // Encode answers 0, or 1 for an empty input, 2 for an unknown method and
  // 3 when zlib fails (out is then empty).
  // Decode answers 0, or 1 when the data is not compressed, 2 when the
  // stream is cut or damaged, 3 when the length or the CRC disagrees, 4 when
  // memory runs out (out is then empty).
  enum { QZ_COMPRESS_EMPTY = 1, QZ_COMPRESS_METHOD = 2, QZ_COMPRESS_ZLIB = 3 };
  enum { QZ_DECODE_NOT_COMPRESSED = 1, QZ_DECODE_DAMAGED = 2, QZ_DECODE_CHECK = 3, QZ_DECODE_MEMORY = 4 };

  // Method 1 uses zlib level 6, method 2 level 9; a level of 0 to 9 replaces
  // the method's own. in and out may be the same buffer.
  static int Encode(const Qz_Buffer& in, Qz_Buffer& out, int method = 1, int level = -1);
  static int Decode(const Qz_Buffer& in, Qz_Buffer& out);
  // The same over bytes that are not in a buffer (in must not lie in out).
  static int Decode(const void* in, int len, Qz_Buffer& out);
  // At least a header's length and the magic.
  static int IsCompressBuffer(const Qz_Buffer& in);
  static int IsCompressBuffer(const void* bytes, int len);
};

// ---------------------------------------------------------------------------
// Qz_Socket
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_Socket {
 public:
  Qz_Socket();
  ~Qz_Socket();

  // Binds and listens on an IPv4 address (null or "" = any) with exclusive
  // use of the port; queue <= 0 takes the system's maximum. Answers 0 or -1.
  int Create(int port, const wchar_t* addr = nullptr, int queue = 10);
  // Waits for a connection (timeoutSec < 0: without limit) and answers its
  // handle, or -1 on time-out or error. The handle of this object does not
  // change: attach the answer to another socket. peerAddr gets "a.b.c.d".
  intptr_t Accept(Qz_WString& peerAddr, int timeoutSec = -1);
  // Connects to a host name or dotted address, IPv4 addresses first, waiting
  // at most connectTimeoutSec per address (<= 0: 30 s). ioTimeoutSec > 0 is
  // the time-out of later sends. Answers 0, or < 0 on failure.
  int Connect(const wchar_t* host, int port, int connectTimeoutSec, int ioTimeoutSec);

  // Sends all n bytes; answers n, or -1. A send waits at most the send
  // time-out: Connect's, or 30 s for a socket accepted or attached.
  int SendPacket(const void* buf, int n);
  // Sends count pieces (bytes[i], lengths[i]) one after the other as one run
  // of bytes, handed to the system together instead of copied into one
  // buffer; answers their total, or -1, with SendPacket's time-out.
  int SendPieces(const char* const* bytes, const int* lengths, int count);
  // Receives exactly n bytes. Answers n, 0 when timeoutSec passes without a
  // byte arriving (< 0: no limit) or when the peer closes first, -1 on error.
  // A deadline other than 0 (a GetTickCount64 value) also bounds the whole
  // receive: a peer that sends a byte now and then is not waited for past it.
  int RecvPacket(void* buf, int n, int timeoutSec, ULONGLONG deadline = 0);
  // The same for at least least and at most most bytes: waits (with the
  // same time-outs) only until least have come, then takes what else is
  // there up to most in the same receive. Answers the count (>= least), 0
  // or -1 as RecvPacket.
  int RecvSome(void* buf, int least, int most, int timeoutSec, ULONGLONG deadline = 0);

  // Takes over a handle (the old one is closed first).
  void Attach(intptr_t handle);
  // Gives the handle away without closing it; the object is then not open.
  intptr_t Detach();
  intptr_t GetHandle() const { return m_handle; }
  int IsOpen() const { return m_handle != -1; }
  void Close();
  // The Winsock code of the last failure (text by QzSysErrorStr).
  int GetLastError() const { return m_lastError; }

 private:
  Qz_Socket(const Qz_Socket&) = delete;
  Qz_Socket& operator=(const Qz_Socket&) = delete;
  int Start();
  int Fail(int err);
  int ApplySendTimeout();

  intptr_t m_handle;
  int m_lastError;
  int m_started;
  int m_sendTimeoutSec;
  int m_sendTimeoutSet;
};

// ---------------------------------------------------------------------------
// Qz_UdpSocket
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_UdpSocket {
 public:
  enum { QZ_UDP_MAX = 65507 };  // the largest datagram payload over IPv4

  Qz_UdpSocket();
  ~Qz_UdpSocket();

  // Sends to and receives from this one peer only (IPv4 addresses first).
  // Answers 0, or < 0 on failure.
  int Connect(const wchar_t* host, int port);
  // One datagram of n bytes (at most QZ_UDP_MAX); answers n or -1.
  int SendPacket(const void* buf, int n);
  // Waits at most timeoutSec (< 0: no limit) for one datagram. With resize
  // out becomes the datagram; without, out's length is the room and a
  // longer datagram fails. Answers the byte count, 0 on time-out, -1.
  int RecvPacket(Qz_Buffer& out, int timeoutSec, int resize = 1);
  intptr_t GetHandle() const { return m_handle; }
  int IsOpen() const { return m_handle != -1; }
  void Close();
  int GetLastError() const { return m_lastError; }

 private:
  Qz_UdpSocket(const Qz_UdpSocket&) = delete;
  Qz_UdpSocket& operator=(const Qz_UdpSocket&) = delete;
  int Fail(int err);

  intptr_t m_handle;
  int m_lastError;
  int m_started;
};
