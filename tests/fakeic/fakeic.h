#pragma once
// The test-only entries of the fake IC Imaging Control layer "libOvICImagingLayer.so"
// (tests/fakeic). Tests resolve them by name from the library the adapter loads.

extern "C" {

// Fills `buffer` (width x height bytes, 8-bit grey, top row first) with camera `device`'s picture.
typedef void (*FakeIcFrameSource)(void* context, int device, unsigned char* buffer, int width, int height);

// Forgets devices, grabbers, sinks, scripts and the call log.
typedef void (*FakeIcResetFn)(void);
typedef void (*FakeIcSetIntFn)(int value);
// Adds a device with UTF-8 names (converted to wide text); returns its number.
typedef int (*FakeIcAddDeviceFn)(const char* friendlyName, const char* uniqueName);
typedef void (*FakeIcAddFormatFn)(int device, const char* format);
// The next call of `device` named `call` ("OpenDevByUniqueName", "SetVideoFormat", "StartLive")
// fails.
typedef void (*FakeIcFailOnFn)(int device, const char* call);
// Queues snap results for a device: 0 delivers a frame, any other value fails with the text
// "snap error <value>". After the queue a snap succeeds.
typedef void (*FakeIcScriptSnapsFn)(int device, const int* results, int count);
// Replaces the next snapped buffers of `device` by these bytes, laid out as the sink's format.
typedef void (*FakeIcSetRawFrameFn)(int device, const unsigned char* bytes, int size);
typedef void (*FakeIcSetFrameSourceFn)(FakeIcFrameSource source, void* context);
// One line per call: "<device> <call> <arguments>" ("-" for a grabber without device).
typedef int (*FakeIcCallLogFn)(char* out, int size);
// Grabbers alive.
typedef int (*FakeIcCountFn)(void);

} // extern "C"
