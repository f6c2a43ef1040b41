// The evaluation object a modifier node is allocated with: IZrEvaluation records the channels
// the node reads (mode 1) and writes (mode 2), numbered from 0 in the order added; IZrAttributes
// reads the inputs at the time being evaluated (other nodes' outputs included) and takes the
// outputs, numbers, texts and objects. Writing an input, or reading a channel of an item that left the scene, fails
// (0x80000003, 0x80000017) instead of touching it.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/scene.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

class Evaluator;

constexpr int32_t kModeRead = 1;
constexpr int32_t kModeWrite = 2;

class HostEvaluation : public HostObject {
public:
    struct Binding {
        scene::Item *item;
        std::uint32_t channel;
        int32_t mode;
    };

    HostEvaluation(const Evaluator &evaluator, HostScene &scene);

    const std::vector<Binding> &bindings() const { return bindings_; }
    void setTime(double time) { time_ = time; }
    void *cache() const { return cache_; }

    // IZrEvaluation
    ZrResult AddChannel(void *item, int32_t channel, int32_t mode, int32_t *outAttribute);
    ZrResult AddChannelName(void *item, const char *name, int32_t mode, int32_t *outAttribute);
    void *GetCache();
    ZrResult SetCache(void *cache);

    // IZrAttributes
    uint32_t Count();
    ZrResult Name(uint32_t index, const char **outName);
    ZrResult Lookup(const char *name, uint32_t *outIndex);
    ZrResult TypeName(uint32_t index, const char **outName);
    // Object channels: an output opened writable is an IZrValueReference whose object the
    // node's run keeps; anything else answers the channel's evaluated object.
    ZrResult Value(uint32_t index, void **outValue, int32_t writable);
    ZrResult GetInt(uint32_t index, int32_t *out);
    ZrResult SetInt(uint32_t index, int32_t value);
    ZrResult GetFloat(uint32_t index, double *out);
    ZrResult SetFloat(uint32_t index, double value);
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length);
    ZrResult SetString(uint32_t index, const char *text);

private:
    ZrResult bind(void *item, std::uint32_t channel, int32_t mode, int32_t *outAttribute);
    // The binding at the index when its item is still in the scene; throws the code otherwise.
    const Binding &live(uint32_t index) const;
    scene::ChannelValue read(uint32_t index) const;
    ZrResult write(uint32_t index, scene::ChannelValue value);
    template <class T>
    ZrResult readNumber(uint32_t index, T *out) const;
    ZrResult channelText(uint32_t index, std::string scene::ChannelDef::*text, const char **out) const;
    ZrResult writeNumber(uint32_t index, double value);

    const Evaluator &evaluator_;
    HostScene &scene_;
    std::vector<Binding> bindings_;
    double time_ = 0.0;
    void *cache_ = nullptr;
    HostFace evaluationFace_, attributesFace_;
};

} // namespace orvo
