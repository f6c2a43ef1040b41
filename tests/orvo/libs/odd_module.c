/* A hand-made module whose tag listing is untidy: rows of other types, a row without a
 * name, a server without an interface, and a count larger than the rows it can give. */
#include <orvo_abi/module.h>
#include <orvo_abi/visitor.h>

/* An interface pointer is the address of a Face, so the table pointer has to be its first member. */
typedef struct Face {
    const void *table;
} Face;

/* One count serves all three faces, so a reference taken through any of them keeps the context
   held. */
static int32_t g_count;
static void *g_context;
static Face g_module, g_tags, g_need;

/* An unknown identifier sets *out to null and leaves the count alone, so only a successful query
   owes a release. */
static ZrResult query(void *self, const ZrGuid *iid, void **out)
{
    (void)self;
    Face *face = 0;
    if (ZrGuidIsAny(iid) || ZrGuidEqual(iid, &IID_IZrModule))
        face = &g_module;
    else if (ZrGuidEqual(iid, &IID_IZrTagDescription))
        face = &g_tags;
    else if (ZrGuidEqual(iid, &IID_IZrNeedContext))
        face = &g_need;
    *out = face;
    if (!face)
        return ZR_E_NOINTERFACE;
    ++g_count;
    return ZR_OK;
}

static int32_t add_ref(void *self)
{
    (void)self;
    return ++g_count;
}

/* The last release shuts the module down and lets the context go. */
static int32_t release(void *self)
{
    (void)self;
    /* Clearing the pointer keeps a later climb from 0 and fall back to 0 from releasing the same
       context twice. */
    if (--g_count == 0 && g_context) {
        ZrRelease(g_context);
        g_context = 0;
    }
    return g_count;
}

/* Each table needs functions typed for its own interface, so every face gets thin wrappers around
   the shared three. */
static ZrResult module_query(vt_IZrModule **s, const ZrGuid *iid, void **out) { return query(s, iid, out); }
static int32_t module_add_ref(vt_IZrModule **s) { return add_ref(s); }
static int32_t module_release(vt_IZrModule **s) { return release(s); }
static ZrResult tags_query(vt_IZrTagDescription **s, const ZrGuid *iid, void **out) { return query(s, iid, out); }
static int32_t tags_add_ref(vt_IZrTagDescription **s) { return add_ref(s); }
static int32_t tags_release(vt_IZrTagDescription **s) { return release(s); }
static ZrResult need_query(vt_IZrNeedContext **s, const ZrGuid *iid, void **out) { return query(s, iid, out); }
static int32_t need_add_ref(vt_IZrNeedContext **s) { return add_ref(s); }
static int32_t need_release(vt_IZrNeedContext **s) { return release(s); }

/* "alpha" exists but its spawn yields nothing. */
static ZrResult generate(vt_IZrModule **self, const char *server, const ZrGuid *iid, void **out)
{
    (void)self;
    (void)out;
    const char *alpha = "alpha";
    int same = 1;
    /* Runs until both strings end or a byte differs. For "alph" the fifth step compares 'a' with
       the terminator and stops, so neither string is read past its end. */
    for (int i = 0; same && (alpha[i] || server[i]); ++i)
        same = alpha[i] == server[i];
    /* The && binds tighter than ?:, so "alpha" asked for with another interface is not found
       rather than failed. */
    return same && ZrGuidEqual(iid, &IID_IZrVisitor) ? ZR_E_FAILED : ZR_E_NOTFOUND;
}

static ZrResult reserved(vt_IZrModule **self, void *a, void *b, void *c)
{
    (void)self, (void)a, (void)b, (void)c;
    return ZR_E_NOTIMPL;
}

static const ZrTagDescRecord kRows[] = {
    {"server", "alpha", &IID_IZrVisitor},
    {"author", "someone", 0},
    {"server", 0, &IID_IZrVisitor},
    {"server", "beta", 0},
};

static uint32_t tag_count(vt_IZrTagDescription **self)
{
    (void)self;
    /* Two more than kRows holds: a caller that goes by this count gets ZR_E_OUTOFRANGE at indices
       4 and 5. */
    return 6;
}

static ZrResult describe_tag(vt_IZrTagDescription **self, uint32_t index, ZrTagDescRecord *out)
{
    (void)self;
    if (index >= sizeof kRows / sizeof kRows[0])
        return ZR_E_OUTOFRANGE;
    *out = kRows[index];
    return ZR_OK;
}

static ZrResult set_context(vt_IZrNeedContext **self, void *context)
{
    (void)self;
    /* Stored without adding a reference, though release() gives one back, so the caller's
       reference passes to the module. */
    g_context = context;
    return ZR_OK;
}

static const vt_IZrModule kModuleTable = {module_query, module_add_ref, module_release, generate, reserved};
static const vt_IZrTagDescription kTagsTable = {tags_query, tags_add_ref, tags_release, tag_count, describe_tag};
static const vt_IZrNeedContext kNeedTable = {need_query, need_add_ref, need_release, set_context};

__attribute__((visibility("default"))) void *_IZrModule_Create(void)
{
    /* Every call answers the same static object with one more reference, which the caller has to
       release. */
    g_module.table = &kModuleTable;
    g_tags.table = &kTagsTable;
    g_need.table = &kNeedTable;
    ++g_count;
    return &g_module;
}
