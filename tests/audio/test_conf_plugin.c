/* A small audio-configuration plug-in for the loader's tests, written in C against the
 * contract header alone. One microphone (id 7) and one playback endpoint (id 8); a few
 * properties answer, the monitor's range fails, the equaliser is unsupported. Extra
 * exports let the tests see the last write as the plug-in received it. Built a second
 * time without PropertyControl, as a plug-in that lacks an entry point. */
#include <stdio.h>
#include <string.h>

#include "audio/conf_lib_abi.h"

#define EXPORT __attribute__((visibility("default")))

static char last_name[LUMORA_CONF_NAME_UNITS];
static int32_t last_endpoint, last_channel, last_has_parameter;
static uint32_t last_raw;
static int32_t calls;

EXPORT int32_t ConfLibInit(void) { return LUMORA_CONF_OK; }
EXPORT int32_t CreateDeviceList(void) { return LUMORA_CONF_OK; }

EXPORT int32_t GetDeviceCount(int32_t flow, int32_t* count) {
    *count = flow == LUMORA_CONF_FLOW_PLAYBACK || flow == LUMORA_CONF_FLOW_CAPTURE ? 1 : 0;
    return LUMORA_CONF_OK;
}

EXPORT int32_t GetDeviceById(int32_t flow, int32_t index, LumoraConfEndpoint* endpoint) {
    if (index != 0) return LUMORA_CONF_FAILED;
    endpoint->id = flow == LUMORA_CONF_FLOW_CAPTURE ? 7 : 8;
    endpoint->type = flow == LUMORA_CONF_FLOW_CAPTURE ? 2 : 1;
    endpoint->extra = 99;
    endpoint->state = 1;
    return LUMORA_CONF_OK;
}

#ifndef LEAVE_OUT_PROPERTY_CONTROL
static float volume = 0.75f;
static int32_t muted = 1;

/* Name as ASCII, '?' for anything else. */
static void Narrow(const char16_t* name, char* out) {
    size_t i = 0;
    for (; name[i] && i + 1 < LUMORA_CONF_NAME_UNITS; ++i) out[i] = name[i] < 0x80 ? (char)name[i] : '?';
    out[i] = 0;
}

static void Answer(void* buffer, const char* text) {
    char16_t* units = (char16_t*)buffer;
    size_t i = 0;
    for (; text[i]; ++i) units[i] = (unsigned char)text[i];
    units[i] = 0;
}

EXPORT int32_t PropertyControl(LumoraConfEndpoint endpoint, const char16_t* name, void** value, void** parameter,
                               int32_t direction) {
    char ascii[LUMORA_CONF_NAME_UNITS];
    char text[64];
    ++calls;
    Narrow(name, ascii);
    if (direction == LUMORA_CONF_WRITE) {
        strcpy(last_name, ascii);
        last_endpoint = endpoint.id;
        last_has_parameter = parameter != NULL;
        last_channel = 0;
        if (parameter) memcpy(&last_channel, *parameter, sizeof last_channel);
        memcpy(&last_raw, *value, sizeof last_raw);
        if (strcmp(ascii, "VolumeScalarControl") == 0) memcpy(&volume, &last_raw, sizeof volume);
        else if (strcmp(ascii, "MuteControl") == 0) memcpy(&muted, &last_raw, sizeof muted);
        else if (strncmp(ascii, "EQ_", 3) == 0 || strncmp(ascii, "Enable_EQ", 9) == 0) return LUMORA_CONF_UNSUPPORTED;
        return LUMORA_CONF_OK;
    }
    if (strncmp(ascii, "EQ_", 3) == 0 || strncmp(ascii, "Enable_EQ", 9) == 0) return LUMORA_CONF_UNSUPPORTED;
    if (strcmp(ascii, "VolumeScalarControl") == 0) snprintf(text, sizeof text, "%f", volume);
    else if (strcmp(ascii, "MuteControl") == 0) snprintf(text, sizeof text, "%d", muted);
    else if (strcmp(ascii, "GetMaxVol") == 0) snprintf(text, sizeof text, "24.000000");
    else if (strcmp(ascii, "GetSupportFeature") == 0 && endpoint.id == 8) snprintf(text, sizeof text, "1,0,0,0,5,0,9");
    else return LUMORA_CONF_FAILED; /* the monitor among others */
    Answer(*value, text);
    return LUMORA_CONF_OK;
}
#endif

/* For the tests: the last write as received, and the number of property calls. */
EXPORT int32_t TestPluginLastWrite(char* name, int32_t* endpoint, int32_t* has_parameter, int32_t* channel,
                                   uint32_t* raw) {
    strcpy(name, last_name);
    *endpoint = last_endpoint;
    *has_parameter = last_has_parameter;
    *channel = last_channel;
    *raw = last_raw;
    return calls;
}
