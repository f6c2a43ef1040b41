/*
 * Holds four test commands, enabled while a canvas item is selected: they fill a canvas with test
 * data, log its tree, attach or detach a listener, and select the root shape or log the selected
 * shapes. Shared helpers go from the selection to the first canvas item and on to its canvas, and
 * write formatted log lines. A command that cannot get an object it needs returns without a
 * message. Initialize registers the commands and creates the listener registry, which Cleanup
 * destroys.
 */
#include "test_commands.hpp"

#include "canvas.hpp"
#include "canvas_item.hpp"
#include "test_listener.hpp"

#include <zrsdk/basic_command.hpp>
#include <zrsdk/item_selection.hpp>
#include <zrsdk/this_module.hpp>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace VectorTools::Test {
namespace {

constexpr int32_t kLevel = 2;
// The same four letters as the tag of the "vectorShape" type; Next and Select name the packet type
// by this code, so the two must agree.
constexpr uint32_t kShapePacketType = ZR_ID4('V', 'S', 'H', 'P');

// The first selected canvas item, in the selection service's order.
bool FirstCanvasItem(CZrUser_Item &item)
{
    CZrItemSelectionType canvases(Item::kItemServer);
    return canvases.First(item);
}

bool SelectedCanvas(const char *action, bool write, CZrUser_VectorCanvas &canvas)
{
    CZrUser_Item item;
    // ItemCanvas is asked only when an item was found, so it never gets an empty one.
    return FirstCanvasItem(item) && Item::ItemCanvas(item, action, write, canvas);
}

// The commands share the enable test: a canvas item must be selected.
class CanvasCommand : public CZrBasicCommand {
public:
    using CZrBasicCommand::Enabled;
    // Overriding one Enabled would hide any other overloads of the base, hence the using line
    // above.
    bool Enabled(CZrUser_Message &) override
    {
        CZrUser_Item item;
        return FirstCanvasItem(item);
    }
};

// The count must not be negative, since the cast would turn -1 into a huge length.
std::string Dashes(int count)
{
    return std::string(static_cast<size_t>(count), '-');
}

} // namespace

bool LogPrintf(vt_IZrLogService **log, int32_t level, const char *format, ...)
{
    // A missing log service is handled here, so the commands pass their pointer on without testing
    // it.
    if (!log)
        return false;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut, as the last byte goes to the terminator; a long string
    // style loses its end this way.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return ZR_SUCCEEDED((*log)->WriteLine(log, level, line));
}

namespace GenerateData {
class Command : public CanvasCommand {
public:
    uint32_t CommandFlags() override { return 0x06020000; }
    void DoExecute(uint32_t) override
    {
        CZrUser_VectorCanvas canvas;
        // This is the one command that asks for write access, as it changes the canvas's data.
        if (!SelectedCanvas("setup", true, canvas))
            return;
        // GenerateTestData is called on the implementation, so a canvas that is not this module's
        // own is left alone.
        if (Data::Canvas *behind = Data::CanvasFromObject(canvas.RawPointer()))
            behind->GenerateTestData();
    }
};
} // namespace GenerateData

namespace DumpData {
class Command : public CanvasCommand {
public:
    Command() : m_log(GetGlobalService<vt_IZrLogService>()) {}
    uint32_t CommandFlags() override { return 0x00020400; }
    void DoExecute(uint32_t) override
    {
        CZrUser_VectorCanvas canvas;
        if (!SelectedCanvas(nullptr, false, canvas))
            return;
        LogPrintf(m_log, kLevel, "Canvas: %p\n", canvas.RawPointer());
        CZrUser_VectorShape root;
        // The canvas object is itself asked for its shape face, which makes it the root of the
        // dump. If that fails, DumpShape logs one line and stops.
        root.SetFrom(canvas.RawPointer());
        DumpShape(root, 1);
    }

private:
    void DumpStyles(const CZrUser_VectorShape &shape, int depth)
    {
        CZrUser_Attributes styles;
        styles.SetFrom(shape.RawPointer());
        // A shape that offers no attributes is logged with 0 styles and the loop is skipped.
        const uint32_t count = styles.IsSet() ? styles.Count() : 0;
        LogPrintf(m_log, kLevel, "%sStyles: %d\n", Dashes(depth + 1).c_str(), static_cast<int>(count));
        const std::string pad = Dashes(depth + 2);
        for (uint32_t i = 0; i < count; ++i) {
            const char *name = nullptr;
            const char *typeName = nullptr;
            styles.Name(i, &name);
            styles.TypeName(i, &typeName);
            // A null pointer for %s is undefined in printf formatting, so a name that could not be
            // read becomes an empty text.
            name = name ? name : "";
            typeName = typeName ? typeName : "";
            uint32_t type = 0;
            if (ZR_FAILED(styles.Type(i, &type)))
                continue;
            // The numbers are the kinds the typed getters insist on, so each case calls the one
            // that fits. Kind 0 is logged without a value, and unknown kinds are passed over.
            switch (type) {
            case 0: LogPrintf(m_log, kLevel, "%s%s (%s): OBJECT\n", pad.c_str(), name, typeName); break;
            case 1: {
                int32_t value = 0;
                // Reset on failure, so a value the call may have left behind is not logged as the
                // style's.
                if (ZR_FAILED(styles.GetInt(i, &value)))
                    value = 0;
                LogPrintf(m_log, kLevel, "%s%s (%s): %d\n", pad.c_str(), name, typeName, value);
                break;
            }
            case 2: {
                double value = 0.0;
                if (ZR_FAILED(styles.GetFloat(i, &value)))
                    value = 0.0;
                LogPrintf(m_log, kLevel, "%s%s (%s): %f\n", pad.c_str(), name, typeName, value);
                break;
            }
            case 3: {
                std::string text;
                // GetString fills a buffer of the caller's and refuses one that is too small, so
                // the read is passed as a callback that can be given a buffer and its size.
                ReadHostText([&](char *buffer, uint32_t size) { return styles.GetString(i, buffer, size); }, text,
                             512);
                LogPrintf(m_log, kLevel, "%s%s (%s): %s\n", pad.c_str(), name, typeName, text.c_str());
                break;
            }
            default: break;
            }
        }
    }

    void DumpPaths(const CZrUser_VectorShape &shape, int depth)
    {
        // Starts at 0, so a failed PathCount logs no paths and skips the loop.
        int32_t count = 0;
        shape.PathCount(&count);
        LogPrintf(m_log, kLevel, "%sPaths: %d\n", Dashes(depth + 1).c_str(), count);
        for (int32_t p = 0; p < count; ++p) {
            void *raw = nullptr;
            CZrUser_VectorPath path;
            // PathByIndex makes a new object with a reference for the caller, and TakeFrom passes
            // that reference to the wrapper.
            if (ZR_FAILED(shape.PathByIndex(p, &raw)) || !path.TakeFrom(raw))
                continue;
            // This is the address of the temporary host object, so the same path can show another
            // one in the next dump. The knot lines below give the address of the knot record.
            LogPrintf(m_log, kLevel, "%sPath: %p\n", Dashes(depth + 2).c_str(), path.RawPointer());
            LogPrintf(m_log, kLevel, "%sIs Closed: %s\n", Dashes(depth + 3).c_str(),
                      path.IsClosed() == ZR_YES ? "True" : "False");
            int32_t knots = 0;
            path.KnotCount(&knots);
            LogPrintf(m_log, kLevel, "%sKnot Count: %d\n", Dashes(depth + 3).c_str(), knots);
            for (int32_t k = 0; k < knots; ++k) {
                // KnotPosition and KnotID answer for the current knot, so the selection has to
                // come first.
                if (ZR_FAILED(path.SelectKnotByIndex(k)))
                    continue;
                double x = 0.0, y = 0.0;
                path.KnotPosition(&x, &y);
                LogPrintf(m_log, kLevel, "%sKnot: %p\n", Dashes(depth + 4).c_str(), path.KnotID());
                LogPrintf(m_log, kLevel, "%sPosition: [%.3f, %.3f]\n", Dashes(depth + 5).c_str(), x, y);
            }
        }
    }

    void DumpShape(const CZrUser_VectorShape &shape, int depth)
    {
        // Logged before the test, so a child that could not be fetched still leaves a line and the
        // output matches the count above it.
        LogPrintf(m_log, kLevel, "%sShape: %p\n", Dashes(depth).c_str(), shape.RawPointer());
        if (!shape.IsSet())
            return;
        DumpStyles(shape, depth);
        DumpPaths(shape, depth);
        int32_t count = 0;
        shape.ShapeCount(&count);
        LogPrintf(m_log, kLevel, "%sShapes: %d\n", Dashes(depth + 1).c_str(), count);
        for (int32_t c = 0; c < count; ++c) {
            void *raw = nullptr;
            CZrUser_VectorShape child;
            if (ZR_SUCCEEDED(shape.ShapeByIndex(c, &raw)))
                child.TakeFrom(raw);
            DumpShape(child, depth + 2);
        }
    }

    vt_IZrLogService **m_log;
};
} // namespace DumpData

namespace Listen {
class Command : public CanvasCommand {
public:
    Command() { AddAttribute("state", "boolean"); }
    uint32_t CommandFlags() override { return 0x00020400; }
    void DoExecute(uint32_t) override
    {
        CZrUser_VectorCanvas canvas;
        ListenerRegistry *registry = Registry();
        // The registry is tested first, so no canvas is requested when there is nothing to attach
        // to.
        if (!registry || !SelectedCanvas("edit", false, canvas))
            return;
        // The state is read as a number with 0.0 as the default: 1 attaches, and 0 or no value
        // detaches.
        if (FloatValue(0, 0.0) != 0.0)
            AttachListener(*registry, canvas);
        else
            DetachListener(*registry, canvas);
    }
};
} // namespace Listen

namespace SelectShape {
class Command : public CanvasCommand {
public:
    Command()
        : m_selection(GetGlobalService<vt_IZrSelectionService>()), m_log(GetGlobalService<vt_IZrLogService>())
    {
        AddAttribute("mode", "integer");
    }
    uint32_t CommandFlags() override { return 0x06020000; }
    void DoExecute(uint32_t) override
    {
        if (!m_selection)
            return;
        void *raw = nullptr;
        CZrUser_VectorShapePacketTranslation shapes;
        // The translation is found by the name under which the selection type was registered.
        if (ZR_FAILED((*m_selection)->AllocatePacketTranslation(m_selection, "vectorShape", &raw)) ||
            !shapes.TakeFrom(raw))
            return;
        // Mode 0, also the default, selects the root; any other value only logs.
        if (IntValue(0, 0) != 0)
            LogSelected(shapes);
        else
            SelectRoot(shapes);
    }

private:
    void LogSelected(const CZrUser_VectorShapePacketTranslation &shapes)
    {
        void *position = nullptr;
        // The walk starts from a null position and ends when Next gives null again. In a do loop
        // continue jumps to the condition, so an entry with no packet is skipped while a null
        // position ends the loop.
        do {
            void *packet = nullptr;
            position = (*m_selection)->Next(m_selection, position, kShapePacketType, &packet);
            if (!position || !packet)
                continue;
            void *object = nullptr;
            CZrUser_VectorShape shape;
            // A packet that names the root comes back from ToShape as the canvas object. One whose
            // element is gone leaves the wrapper empty but still gets its line.
            if (ZR_SUCCEEDED(shapes.ToShape(packet, &object)))
                shape.TakeFrom(object);
            LogPrintf(m_log, kLevel, "Selected Shape: %p\n", shape.RawPointer());
        } while (position);
    }

    void SelectRoot(const CZrUser_VectorShapePacketTranslation &shapes)
    {
        CZrUser_VectorCanvas canvas;
        if (!SelectedCanvas("edit", false, canvas))
            return;
        CZrUser_VectorShape root;
        if (!root.SetFrom(canvas.RawPointer()))
            return;
        // MakePacket recognises the canvas behind this face and stores its root node. The packet
        // lies in the type's shared slot, so no other MakePacket call may come between this and
        // Select.
        void *packet = shapes.MakePacket(root.RawPointer());
        (*m_selection)->Select(m_selection, kShapePacketType, packet);
    }

    vt_IZrSelectionService **m_selection;
    vt_IZrLogService **m_log;
};
} // namespace SelectShape

// Commands are registered with the attribute interfaces as well, also those that add no attribute
// of their own.
template <class T>
void RegisterCommand(const char *name)
{
    AddServer(name, MakeServerPolymorph<T, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
}

void Initialize()
{
    RegisterCommand<GenerateData::Command>("shapecanvas.gendata");
    RegisterCommand<DumpData::Command>("shapecanvas.dumpdata");
    RegisterCommand<Listen::Command>("shapecanvas.listen");
    Listen::RegisterListenerFactory();
    RegisterCommand<SelectShape::Command>("shapecanvas.selshape");
    // The Listen command does nothing when Registry() gives null, so it depends on this step.
    Listen::CreateRegistry();
}

void Cleanup()
{
    Listen::DestroyRegistry();
}

} // namespace VectorTools::Test
