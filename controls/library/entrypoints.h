#pragma once

// The functions libtarvil.so exports by name for hosts and for the registration tool. Hosts
// look them up at run time (see the function types in binding/binding.h); this declaration is
// for code linked with the library itself.

#include "binding/binding.h"

#define TARVIL_EXPORT __attribute__((visibility("default")))

extern "C" {
// S_OK when no object of the library is alive and no lock is held, else S_FALSE.
TARVIL_EXPORT tarvil::HResult DllCanUnloadNow();
// The class factory of `classId`; CLASS_E_CLASSNOTAVAILABLE for a class the library does not
// serve.
TARVIL_EXPORT tarvil::HResult DllGetClassObject(const tarvil::Guid *classId,
                                                tarvil::IClassFactory **factory);
// Records (removes) the library's classes, interfaces and type library for the current user.
TARVIL_EXPORT tarvil::HResult DllRegisterServer();
TARVIL_EXPORT tarvil::HResult DllUnregisterServer();

TARVIL_EXPORT const tarvil::VersionInfo *TarvilGetVersionInfo();
TARVIL_EXPORT tarvil::HResult TarvilLoadBitmap(std::uint16_t resourceId,
                                               tarvil::ToolboxBitmap *bitmap);
TARVIL_EXPORT tarvil::HResult TarvilFindResource(const char *name, const std::uint8_t **data,
                                                 std::uint32_t *size);
}
