// The FBX import options kept in the host's configuration between runs: configuration
// "fbx2013Loader", entry "fbx2013LoadOptions", one value entry per option.
//
//   LoadPersistOptions *store = SetupLoadPersistOptions();   // declares the layout once
//   store->Write(options);                                   // a new stored element
//   LoadOptions options;
//   store->Read(options);                                    // unreadable values keep defaults
#pragma once

#include "load_options.hpp"

#include <zrsdk/wrappers.hpp>

class LoadPersistOptions : public CZrUser_PersistentEntry {
public:
    // Answers the result of inserting the element; the values are written whatever it was.
    ZrResult Write(const LoadOptions &options);
    // Answers 0, or the lookup's failure when nothing is stored (the record is then unchanged).
    ZrResult Read(LoadOptions &options);

    // One option's value entry and the attributes its value is reached through.
    struct Value {
        CZrUser_PersistentEntry entry;
        CZrUser_Attributes attributes;
    };

    // By option, in the list's order (load_option::loadGeometry...).
    Value values[kLoadOptionCount];
};

// The module's holder, made and declared to the host on first use; null when the host has no
// configuration service.
LoadPersistOptions *SetupLoadPersistOptions();
// Frees the holder and its host objects (module initialisation and cleanup, while the host
// is still there); the next use declares the layout again.
void ReleaseLoadPersistOptions();
