// The plug-in's two entry points, looked up by name when the host loads and unloads the bundle.

#include "core/PluginLoading.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#ifndef VRDL2_VENDOR
#define VRDL2_VENDOR "vrdl2.example.org"
#endif

#define VRDL2_EXPORT __attribute__((visibility("default")))

extern "C" VRDL2_EXPORT MStatus initializePlugin(MObject pluginObject) {
    return PluginLoading::initialize(pluginObject, VRDL2_VENDOR);
}

extern "C" VRDL2_EXPORT MStatus uninitializePlugin(MObject pluginObject) {
    return PluginLoading::uninitialize(pluginObject);
}
