/* The contract of an audio-configuration plug-in: a shared library placed in the
 * program's "SDK" folder as "osConfLib.so" that exports the five entry points below
 * with C linkage. Lumora loads it with dlopen when a real headset connects and calls
 * it from its UI thread only.
 *
 * Every entry point returns 0 on success. LUMORA_CONF_UNSUPPORTED says the property
 * does not exist on this device (its control is then disabled); any other value is
 * a failure.
 *
 * PropertyControl exchanges values through buffers owned by the caller:
 * - value: LUMORA_CONF_VALUE_BYTES bytes, LUMORA_CONF_FEATURE_BYTES for
 *   "GetSupportFeature". A read answers with UTF-16 text (a decimal number, or the
 *   comma-separated feature list) ended by a 0 unit inside the buffer; an answer
 *   without its terminator inside the buffer is refused. A write passes a raw 32-bit
 *   value (integer or IEEE float, host order) at the start of the buffer.
 * - parameter: LUMORA_CONF_PARAMETER_BYTES bytes or absent (null). Its first 32-bit
 *   integer is the channel: -1 for "VolumeControl" and "VolumeScalarControl", 0 for
 *   "AAVolumeControl" and "AAVolumeScalarControl"; "VirtualSurroundEffectControl"
 *   takes the three integers {4, -1, 0}.
 * These sizes are hard limits: a plug-in never writes past them.
 *
 * Property names are UTF-16, 0-terminated, at most LUMORA_CONF_NAME_UNITS units
 * including the terminator.
 */
#ifndef LUMORA_AUDIO_CONF_LIB_ABI_H
#define LUMORA_AUDIO_CONF_LIB_ABI_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define LUMORA_CONF_VALUE_BYTES 1024
#define LUMORA_CONF_PARAMETER_BYTES 1024
#define LUMORA_CONF_FEATURE_BYTES 2048
#define LUMORA_CONF_NAME_UNITS 64

#define LUMORA_CONF_OK 0
#define LUMORA_CONF_FAILED 1
#define LUMORA_CONF_UNSUPPORTED 2

/* Flows of GetDeviceCount and GetDeviceById. */
#define LUMORA_CONF_FLOW_PLAYBACK 0
#define LUMORA_CONF_FLOW_CAPTURE 1

/* Directions of PropertyControl. */
#define LUMORA_CONF_READ 0
#define LUMORA_CONF_WRITE 1

/* One audio endpoint as the library describes it: 16 bytes. */
typedef struct LumoraConfEndpoint {
    int32_t id;
    int32_t type;  /* 2 microphone; playback 1, 12, 7 or 4 in order of preference */
    int32_t extra; /* the library's own; passed back unchanged */
    int32_t state; /* 1 active */
} LumoraConfEndpoint;

typedef int32_t (*LumoraConfLibInitFn)(void);
typedef int32_t (*LumoraCreateDeviceListFn)(void);
typedef int32_t (*LumoraGetDeviceCountFn)(int32_t flow, int32_t* count);
typedef int32_t (*LumoraGetDeviceByIdFn)(int32_t flow, int32_t index, LumoraConfEndpoint* endpoint);
/* `value` and `parameter` point to variables that hold the buffers' addresses;
 * `parameter` is null when the property takes none. */
typedef int32_t (*LumoraPropertyControlFn)(LumoraConfEndpoint endpoint, const char16_t* name, void** value,
                                           void** parameter, int32_t direction);

int32_t ConfLibInit(void);
int32_t CreateDeviceList(void);
int32_t GetDeviceCount(int32_t flow, int32_t* count);
int32_t GetDeviceById(int32_t flow, int32_t index, LumoraConfEndpoint* endpoint);
int32_t PropertyControl(LumoraConfEndpoint endpoint, const char16_t* name, void** value, void** parameter,
                        int32_t direction);

#ifdef __cplusplus
}
#endif

#endif
