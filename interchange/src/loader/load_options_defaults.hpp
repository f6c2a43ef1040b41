// The import options the loader copies at the start of each load, with their defaults.
#pragma once

#include <cstdint>

struct LoadOptions {
    bool loadGeometry = true;
    bool loadNormals = true;
    bool loadMaterials = true;
    bool loadCameras = true;
    bool loadLights = true;
    bool loadMeshSmoothing = true;
    bool loadBlendShapes = true;
    bool loadAnimation = true;
    bool loadSampleAnimation = true;
    bool loadPolygonParts = true;
    bool loadSelectionSets = true;
    bool invertMatTranAmt = false;
    bool useMatTranColAsTranAmt = false;
    bool changeTextureEffect = false;
    int32_t sampleAnimationRate = 0;
    bool mergeWithExistingItems = false;
    double globalScalingFactor = 1.0;
    int32_t importUnits = 0;
};
