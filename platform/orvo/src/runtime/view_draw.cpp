/*
 * Collects what the items' package instances draw and writes it as an SVG picture, and lists the
 * assets they name as text. drawItems hands each drawing instance a recorder that stands in for a
 * real view and gathers its strokes; writeSvg then fits all of them into one square picture.
 * writeAssets works on its own and needs no drawing first. Items whose instance lacks the
 * interface in question are passed over.
 */
#include "runtime/view_draw.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/log_store.hpp>
#include <orvo/scene/item.hpp>

#include <orvo_abi/channel.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/view_object.h>

#include <algorithm>
#include <cstdio>
#include <limits>

ORVO_HOST_TABLE(IZrStrokeDraw)

namespace orvo {
namespace {

// Receives an instance's draw calls and keeps them as strokes. BeginStrokes opens a stroke, Vertex
// adds to the one opened last, and SetColor applies to strokes begun after it. It is reference
// counted, so it is created with new and held through its primary interface.
class StrokeRecorder : public HostObject {
public:
    StrokeRecorder()
    {
        static constexpr vt_IZrStrokeDraw kTable = hostTable_IZrStrokeDraw<StrokeRecorder>();
        addFace(IID_IZrStrokeDraw, face_, &kTable, this);
    }

    // Marks the strokes with the item's name, which the draw calls do not carry, and moves them
    // out; meant to be called once, after drawing.
    std::vector<Stroke> take(const std::string &item)
    {
        for (Stroke &stroke : strokes_)
            stroke.item = item;
        return std::move(strokes_);
    }

    ZrResult BeginStrokes(int32_t kind)
    {
        // The kinds as writeSvg draws them: 0 separate dots, 1 separate segments from pairs of
        // points, 2 an open line, 3 a closed one.
        if (kind < 0 || kind > 3)
            return ZR_E_INVALID;
        // The colour is copied in, so a later SetColor does not change a stroke that is already
        // open.
        strokes_.push_back({{}, kind, color_, {}});
        return ZR_OK;
    }
    ZrResult Vertex(const double *xyz)
    {
        // A vertex needs an open stroke; without this test back() would be called on an empty
        // vector.
        if (!xyz || strokes_.empty())
            return ZR_E_INVALID;
        strokes_.back().points.push_back({xyz[0], xyz[1], xyz[2]});
        return ZR_OK;
    }
    ZrResult SetColor(const double *rgb, double alpha)
    {
        if (!rgb)
            return ZR_E_INVALID;
        // Stored as given; values outside 0 to 1 are clamped when the picture is written.
        color_ = {rgb[0], rgb[1], rgb[2], alpha};
        return ZR_OK;
    }

private:
    std::vector<Stroke> strokes_;
    // Opaque white for strokes begun before the first SetColor.
    std::array<double, 4> color_{1.0, 1.0, 1.0, 1.0};
    HostFace face_;
};

std::string nameOf(const scene::Item &item)
{
    return item.name() ? item.name() : item.ident();
}

// The item's package instance's face of that interface, or empty.
InterfaceRef instanceFace(const SceneRuntime &runtime, const scene::Item &item, const ZrGuid &iid)
{
    void *instance = runtime.packageInstance(item);
    return instance ? InterfaceRef::retain(instance).query(iid) : InterfaceRef();
}

std::string colorText(const std::array<double, 4> &c)
{
    // Adding 0.5 before the cut to int rounds to the nearest step: 0.5 gives 128, written as 80,
    // and 1.0 gives 255, written as ff.
    const auto channel = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c[0]), channel(c[1]), channel(c[2]));
    return text;
}

} // namespace

// Draws the items in scene order at the current time. One that fails is logged and skipped, so the
// others still appear.
std::vector<Stroke> drawItems(const SceneRuntime &runtime)
{
    HostScene &scene = runtime.scene();
    auto **sceneFace = static_cast<vt_IZrScene **>(scene.sceneInterface());
    void *read = nullptr;
    if (ZR_FAILED((*sceneFace)->Channels(sceneFace, nullptr, scene.model().currentTime(), &read)))
        read = nullptr;
    const InterfaceRef channels = InterfaceRef::adopt(read);
    std::vector<Stroke> all;
    for (const auto &item : scene.model().items()) {
        const InterfaceRef view = instanceFace(runtime, *item, IID_IZrViewItem3D);
        auto **face = view.as<vt_IZrViewItem3D>();
        if (!face)
            continue;
        // A new recorder for each item keeps its strokes apart and starts it with the default
        // colour. If Draw fails halfway, the strokes so far vanish with the recorder.
        auto *recorder = new StrokeRecorder;
        const InterfaceRef held = InterfaceRef::adopt(recorder->primaryInterface());
        const double origin[3] = {0.0, 0.0, 0.0};
        const ZrResult rc = (*face)->Draw(face, channels.get(), held.get(), 0, origin);
        if (ZR_FAILED(rc)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", rc);
            runtime.services().log.append(LogStore::kEventSubsystem, ZR_LOG_ERROR,
                                          "item '" + nameOf(*item) + "' failed to draw (" + code + ")");
            continue;
        }
        for (Stroke &stroke : recorder->take(nameOf(*item)))
            all.push_back(std::move(stroke));
    }
    return all;
}

// Looks along the z axis: x and y are scaled to fit and z is dropped. Both axes share one scale,
// so proportions are kept.
void writeSvg(const std::vector<Stroke> &strokes, std::ostream &out)
{
    constexpr double kSize = 400.0, kMargin = 20.0;
    // The limits start inside out, so the first point sets all of them; if they are still inside
    // out afterwards, there was no point.
    double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const Stroke &s : strokes)
        for (const auto &p : s.points)
            for (int k = 0; k < 2; ++k)
                lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    // The small floor prevents a division by zero when all points fall on one spot.
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
    const double scale = lo[0] <= hi[0] ? (kSize - 2 * kMargin) / extent : 1.0;
    const auto at = [&](const std::array<double, 3> &p) {
        char text[64];
        // SVG counts y downwards, so y is taken from the bottom edge. For points spanning 0 to 2
        // in x and 0 to 1 in y the scale is 360 / 2 = 180, and (2, 1) lands at 380.00,200.00.
        std::snprintf(text, sizeof text, "%.2f,%.2f", kMargin + (p[0] - lo[0]) * scale,
                      kSize - kMargin - (p[1] - lo[1]) * scale);
        return std::string(text);
    };
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">\n"
        << "<rect width=\"400\" height=\"400\" fill=\"#202020\"/>\n";
    for (const Stroke &s : strokes) {
        const std::string color = colorText(s.color);
        const std::string opacity = std::to_string(std::clamp(s.color[3], 0.0, 1.0));
        out << "<g data-item=\"" << s.item << "\" stroke=\"" << color << "\" stroke-opacity=\"" << opacity << "\">";
        if (s.kind == 0) {
            for (const auto &p : s.points) {
                const std::string xy = at(p);
                // A circle needs its centre as two attributes, so the "x,y" text is split again at
                // the comma.
                const auto comma = xy.find(',');
                out << "<circle cx=\"" << xy.substr(0, comma) << "\" cy=\"" << xy.substr(comma + 1) << "\" r=\"2\" fill=\""
                    << color << "\"/>";
            }
        } else if (s.kind == 1) {
            // Five points give the segments 0-1 and 2-3; a last point without a partner is not
            // drawn. Testing i + 1 also keeps an empty list from wrapping below zero.
            for (std::size_t i = 0; i + 1 < s.points.size(); i += 2)
                out << "<polyline fill=\"none\" points=\"" << at(s.points[i]) << ' ' << at(s.points[i + 1]) << "\"/>";
        } else {
            // A polygon closes itself, so the first point is not repeated for kind 3.
            out << (s.kind == 3 ? "<polygon" : "<polyline") << " fill=\"none\" points=\"";
            for (std::size_t i = 0; i < s.points.size(); ++i)
                out << (i ? " " : "") << at(s.points[i]);
            out << "\"/>";
        }
        out << "</g>\n";
    }
    out << "</svg>\n";
}

// Writes one line for each asset an instance can name, such as "assets of lamp: a (b) [c]
// flagged", where the parts after the first text appear if the instance supplies them.
void writeAssets(const SceneRuntime &runtime, std::ostream &out)
{
    for (const auto &item : runtime.scene().model().items()) {
        const InterfaceRef assets = instanceFace(runtime, *item, IID_IZrInstanceAssets);
        auto **face = assets.as<vt_IZrInstanceAssets>();
        int32_t count = 0;
        if (!face || ZR_FAILED((*face)->AssetCount(face, &count)))
            continue;
        for (int32_t i = 0; i < count; ++i) {
            int32_t flag = 0;
            const char *second = nullptr;
            // Fresh, empty buffers for each asset, so no text is carried over from the one before.
            char text[256] = "", extra[256] = "";
            // An asset that cannot be read is left out and the listing goes on with the next
            // index.
            if (ZR_FAILED((*face)->AssetByIndex(face, i, &flag, &second, text, sizeof text)))
                continue;
            const bool hasExtra = ZR_SUCCEEDED((*face)->AssetExtraText(face, i, extra, sizeof extra));
            out << "  assets of " << nameOf(*item) << ": " << text;
            if (second && *second)
                out << " (" << second << ')';
            if (hasExtra)
                out << " [" << extra << ']';
            out << (flag ? " flagged\n" : "\n");
        }
    }
}

} // namespace orvo
