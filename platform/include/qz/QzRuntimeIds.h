// The fixed class identifiers and ProgIDs of the runtime's ActiveX controls
// (the stand-ins of this layer). Programs that host them by class identifier
// and generators that write them into pages include this header; resource
// scripts include it for the "{...}" texts (narrow, as the scripts take them).
#pragma once

// The runtime controls (VelquinX320U.ocx).
#define QZ_CLSID_TEXT_VELQUIN_X "{C26A93BE-D397-47A0-AAC1-412D5DD09B7F}"
#define QZ_CLSID_TEXT_VELQUIN_P "{7851654A-2494-4C5A-BB38-51D01281A3AD}"
#define QZ_PROGID_VELQUIN_X L"Velquin.X320U"
#define QZ_PROGID_VELQUIN_P L"Velquin.P320U"

// The installer control (QzInstaller320U.ocx) and the second control of the
// updater's dialog, which the same module serves.
#define QZ_CLSID_TEXT_INSTALLER "{5939C3D9-6BF7-41B7-A028-03EA24C4BE54}"
#define QZ_PROGID_INSTALLER L"VqInstaller.Control320U"
#define QZ_CLSID_TEXT_INSTALLER_MARK "{5F269F52-54A2-4E94-A842-8F1D1037EECD}"
#define QZ_PROGID_INSTALLER_MARK L"VqInstaller.Mark320U"

#ifndef RC_INVOKED
#include <guiddef.h>

inline constexpr GUID CLSID_QzVelquinX320U = {0xC26A93BE, 0xD397, 0x47A0, {0xAA, 0xC1, 0x41, 0x2D, 0x5D, 0xD0, 0x9B, 0x7F}};
inline constexpr GUID CLSID_QzVelquinP320U = {0x7851654A, 0x2494, 0x4C5A, {0xBB, 0x38, 0x51, 0xD0, 0x12, 0x81, 0xA3, 0xAD}};
// Their outgoing dispinterfaces (events by QzRuntimeDispids.h).
inline constexpr GUID DIID_QzVelquinXEvents320U = {0x3D0B6F52, 0x8E1A, 0x4C77, {0x9A, 0x43, 0x6B, 0x21, 0xE5, 0x0C, 0x7D, 0x19}};
inline constexpr GUID DIID_QzVelquinPEvents320U = {0xA4E2C9D7, 0x51F0, 0x4B3E, {0x86, 0x2D, 0x0F, 0x7C, 0x93, 0xB1, 0x4A, 0x65}};

inline constexpr GUID CLSID_QzInstaller320U = {0x5939C3D9, 0x6BF7, 0x41B7, {0xA0, 0x28, 0x03, 0xEA, 0x24, 0xC4, 0xBE, 0x54}};
// The installer control's outgoing dispinterface (events 1 to 4).
inline constexpr GUID DIID_QzInstallerEvents320U = {0x9B2EFF5E, 0xC08B, 0x4BBA, {0xBC, 0x5C, 0x39, 0x9E, 0x06, 0x7C, 0x10, 0x29}};
inline constexpr GUID CLSID_QzInstallerMark320U = {0x5F269F52, 0x54A2, 0x4E94, {0xA8, 0x42, 0x8F, 0x1D, 0x10, 0x37, 0xEE, 0xCD}};
// The mark's (empty) outgoing dispinterface.
inline constexpr GUID DIID_QzInstallerMarkEvents320U = {0xC1C3B781, 0x68C5, 0x45A3, {0x93, 0x59, 0x2B, 0xF9, 0xE2, 0x4B, 0xAA, 0xC1}};
#endif
