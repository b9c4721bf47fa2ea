// How the public headers declare what crosses the module boundary. Included
// by every other public header; C++11 and later, any compiler.
#pragma once

// HX_CDECL: the calling convention of the exported function and of every
// host entry: the caller removes the arguments. Named so that a module built
// with another default (callee-pops, as with /Gz or -mrtd) still calls and
// is called correctly; on targets with one convention it is empty.
#if defined(_WIN32) || defined(_MSC_VER)
#define HX_CDECL __cdecl
#elif defined(__i386__) && defined(__GNUC__)
#define HX_CDECL __attribute__((__cdecl__))
#else
#define HX_CDECL
#endif

// Vector3, SoundIndex, SOUND_INDEX_INVALID, IFACE_OK, IFACE_FAILED and
// CreateInterfaceFn are global names unless a module defines
// HX_NAMESPACED_NAMES before including a public header: then they are in
// namespace hx (hx::Vector3, ...), and the module may have its own global
// names of the same spelling. Either way the layouts and the ABI are the same.
#if defined(HX_NAMESPACED_NAMES)
#define HX_NAMES_BEGIN namespace hx {
#define HX_NAMES_END }
#define HX_NAME(name) ::hx::name
#else
#define HX_NAMES_BEGIN
#define HX_NAMES_END
#define HX_NAME(name) ::name
#endif
