// Visitors the saver hands to host enumerations besides the mesh-map ones: the points of a
// weight map, the members of an actor group (items, then channels) and the replicas of a
// replicator. Each lives on its user's stack for one enumeration and fills containers its user
// owns; items are kept as raw host pointers, which the scene keeps alive for the save.
//
//   WeightVisitor weights(points, map, indices, values);
//   VisitWith(weights, [&](void *v) { return maps.EnumerateContents(v, points.RawPointer()); });
#pragma once

#include <zrsdk/visitor.hpp>
#include <zrsdk/wrappers.hpp>

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

// (point index, weight) of each point holding a value in the map, in visiting order.
class WeightVisitor : public CZrImpl_AbstractVisitor {
public:
    WeightVisitor(CZrLoc_Point &points, ZrMapID map, std::vector<int32_t> &indices, std::vector<float> &weights)
        : points(points), map(map), indices(indices), weights(weights)
    {
    }
    ZrResult Evaluate() override;

    CZrLoc_Point &points;
    ZrMapID map;
    std::vector<int32_t> &indices;
    std::vector<float> &weights;
    uint32_t visited = 0;
};

// An actor group's items: enabled action clips to the action list, any other item to the set.
class GroupItemVisitor : public CZrImpl_AbstractVisitor {
public:
    GroupItemVisitor(CZrLoc_GroupEnumerator &group, uint32_t actionClipType, std::unordered_set<void *> &items,
                     std::vector<void *> &actions)
        : group(group), actionClipType(actionClipType), items(items), actions(actions)
    {
    }
    ZrResult Evaluate() override;

    CZrLoc_GroupEnumerator &group;
    uint32_t actionClipType;
    std::unordered_set<void *> &items;
    std::vector<void *> &actions;
};

// An actor group's channels: for a channel of a translation, rotation or scale item, the
// locator that item transforms joins the set. Every channel is counted.
class GroupChanVisitor : public CZrImpl_AbstractVisitor {
public:
    GroupChanVisitor(CZrLoc_GroupEnumerator &group, std::unordered_set<void *> &items,
                     const std::array<uint32_t, 3> &transformTypes)
        : group(group), items(items), transformTypes(transformTypes)
    {
    }
    ZrResult Evaluate() override;

    CZrLoc_GroupEnumerator &group;
    std::unordered_set<void *> &items;
    std::array<uint32_t, 3> transformTypes;   // "translation", "rotation", "scale"
    int32_t channelCount = 0;

private:
    CZrLoc_ItemGraph m_xfrmCore;   // taken on first need
    bool m_graphLooked = false;
};

struct ReplicatorData {
    struct Replica {
        void *source = nullptr;
        double orientation[3][3] = {};
        double position[3] = {};
        float scale = 1.0f;
    };
    // One replica entry per visit, in the host's order.
    class Evaluator : public CZrImpl_AbstractVisitor {
    public:
        Evaluator(CZrLoc_ReplicatorEnumerator &replicas, std::vector<Replica> &list) : replicas(replicas), list(list) {}
        ZrResult Evaluate() override;

        CZrLoc_ReplicatorEnumerator &replicas;
        std::vector<Replica> &list;
    };

    std::vector<Replica> replicas;
};
