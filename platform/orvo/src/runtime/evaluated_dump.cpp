/*
 * Writes a text listing of the scene's evaluated state at its current time: the values and objects
 * the modifiers put out, a summary of each view object, the problems met and the assets. When
 * there is nothing of any of these, not even the heading is written.
 */
#include <orvo/scene_runtime.hpp>

#include "runtime/evaluator.hpp"
#include "runtime/view_draw.hpp"
#include "runtime/view_generation.hpp"

#include <orvo_abi/view_object.h>

#include <orvo/scene/item.hpp>

#include <cstdio>
#include <sstream>

namespace orvo {

void writeEvaluated(const SceneRuntime &runtime, std::ostream &out)
{
    const scene::Scene &model = runtime.scene().model();
    const double time = model.currentTime();
    const Evaluator &evaluator = runtime.evaluator();
    // These two calls may run the modifiers, and a run can report problems, so the problems are
    // fetched after them.
    const auto outputs = evaluator.outputs(time);
    const auto objects = evaluator.objectOutputs(time);
    const auto problems = evaluator.problems();
    // The assets go to a buffer first, as whether there are any decides if the heading is written.
    std::ostringstream assets;
    writeAssets(runtime, assets);
    if (outputs.empty() && objects.empty() && problems.empty() && assets.str().empty())
        return;
    out << "evaluated at " << time << " s\n";
    for (const auto &o : outputs) {
        out << "  " << (o.item->name() ? o.item->name() : o.item->ident()) << ' ' << o.item->channel(o.channel).name
            << " = ";
        if (const auto *i = std::get_if<std::int32_t>(&o.value))
            out << *i;
        else if (const auto *d = std::get_if<double>(&o.value)) {
            char text[32];
            // Formatted apart from the stream, so its precision settings have no effect here.
            std::snprintf(text, sizeof text, "%g", *d);
            out << text;
        } else {
            // A null text is shown as an empty one, "".
            const char *text = std::get<const char *>(o.value);
            out << '"' << (text ? text : "") << '"';
        }
        out << '\n';
    }
    for (const auto &o : objects) {
        out << "  " << (o.item->name() ? o.item->name() : o.item->ident()) << ' ' << o.item->channel(o.channel).name;
        // An output is listed even when it holds no object, as "none".
        const InterfaceRef view = o.object.query(IID_IZrViewObject);
        out << (view ? " = view object\n" : o.object ? " = object\n" : " = none\n");
        if (view)
            for (const ViewSummary &summary : summarizeViews(view.get()))
                out << "    " << viewSummaryText(summary) << '\n';
    }
    for (const auto &problem : problems)
        out << "  problem: " << problem << '\n';
    out << assets.str();
}

} // namespace orvo
