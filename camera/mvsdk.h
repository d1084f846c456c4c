#pragma once
// The part of the Hikrobot MVS camera library that the program calls, with record layouts of
// our own: the library is loaded by name at run time and its MV_CC_* entry points resolved
// by name, so only these declarations bind both sides (the library and the fake the tests
// build).

#include <cstdint>

extern "C" {

enum : unsigned int {
    MvGigeDevice = 1, // transport layer of a GigE Vision camera
    MvUsb3Device = 4, // transport layer of a USB3 Vision camera
};

enum : int { MvMaxDevices = 256 };

// The names a camera reports; the texts are NUL-terminated within their arrays.
struct MvCameraIdentity {
    char modelName[32];
    char serialNumber[16];
    char userDefinedName[16];
};

struct MvDeviceInfo {
    unsigned int transportLayer; // MvGigeDevice or MvUsb3Device
    MvCameraIdentity gige;       // filled for GigE Vision cameras
    MvCameraIdentity usb3;       // filled for USB3 Vision cameras
};

// Entries point into the library's own storage and stay valid while the library is loaded.
struct MvDeviceInfoList {
    unsigned int count;
    MvDeviceInfo* entries[MvMaxDevices];
};

// Filled by a frame grab; the program uses it only as an output area.
struct MvFrameInfo {
    unsigned short width;
    unsigned short height;
    unsigned int pixelType;
    unsigned int frameNumber;
    unsigned int frameLength;
};

using MvEnumDevicesFn = int (*)(unsigned int layerMask, MvDeviceInfoList* list);
using MvCreateHandleFn = int (*)(void** handle, const MvDeviceInfo* info);
using MvHandleFn = int (*)(void* handle);
using MvSetUIntFn = int (*)(void* handle, unsigned int value);
using MvSetIntFn = int (*)(void* handle, int value);
using MvOpenDeviceFn = int (*)(void* handle, unsigned int accessMode, unsigned short switchoverKey);
using MvGetOneFrameFn = int (*)(void* handle, unsigned char* data, unsigned int size, MvFrameInfo* info,
                                unsigned int timeoutMs);
using MvSetFloatFn = int (*)(void* handle, float value);

} // extern "C"
