// The walker record of one Verify or Save call.
#pragma once

#include <zrsdk/scene_saver.hpp>

#include <vector>

// Save and Verify each start with a new record and drop it at the end, so scan positions, the
// current item and stored failures do not carry over between calls.
struct SceneSaverData {
    vt_IZrSceneService **sceneService = nullptr;   // not owned
    CZrUser_Scene scene;
    CZrUser_ChannelRead editRead;
    CZrUser_ChannelRead evalRead;
    CZrUser_Message message;
    CZrUser_Monitor monitor;
    CZrUser_ItemGraph shadeGraph;
    uint32_t typeMesh = 0;
    uint32_t typeMeshInst = 0;
    uint32_t typeTriSurf = 0;
    uint32_t typePolyRender = 0;
    uint32_t typeMask = 0;
    uint32_t typeTextureLayer = 0;
    uint32_t typeVideoStill = 0;
    uint32_t typeTxtrLocator = 0;
    uint8_t pass = 1;
    uint32_t total = 0;
    ZrResult result = ZR_OK;
    // In modes 1 and 2 this is the index of the current entry; in mode 3 it is the index of the
    // next one.
    uint32_t scanPos = 0;
    uint32_t scanCount = 0;
    uint32_t scanType = 0;
    uint32_t scanMode = 0;   // 0 none, 1 meshes or selection, 2 type scan, 3 shader tree
    CZrUser_Item item;
    std::vector<void *> shaderList;   // no references: the scene holds its items
    uint32_t posMapIndex = 0;
    CZrUser_TriangleGroup triGroup;
    CZrUser_TriangleSurface triSurface;
    uint32_t surfPoint = 0;
    CZrUser_StringTag itemTags;
    CZrUser_Mesh mesh;
    CZrUser_MeshFilter meshFilter;
    CZrUser_Point point;
    CZrUser_Edge edge;
    CZrUser_Polygon polygon;
    CZrUser_StringTag polyTags;
    CZrUser_MeshMap meshMap;

    // A refused increment does not interrupt the walk. It only stores ZR_E_ABORT, which Save
    // reports after the pass unless SaveScene itself returned a failure.
    void Step(uint32_t n)
    {
        if (pass == 0)
            total += n;
        else if (monitor.IsSet() && ZR_FAILED(monitor.Increment(n)))
            result = ZR_E_ABORT;
    }
    bool AddCount(uint32_t n)
    {
        if (pass != 0)
            return false;
        total += n;
        return true;
    }
    // Answers true when the code was a failure, so callers can store and branch in one expression.
    // Successes never clear an earlier failure, but a later failure replaces it.
    bool StoreFailure(ZrResult code)
    {
        if (!ZR_FAILED(code))
            return false;
        result = code;
        return true;
    }
};

// What the walker's visitors reach of the saver.
struct SceneWalkerAccess {
    static SceneSaverData &Walk(CZrSceneSaver &saver) { return *saver.m_walk; }
};
