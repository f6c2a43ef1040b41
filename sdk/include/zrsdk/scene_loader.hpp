// The skeleton of a loader for a format of its own: a file parser reads the file, a scene
// builder fills the destination, and the host's loader interface is served here.
//
//   class CObjLoader : public CZrSceneLoader {
//       CZrFileParser *FileParser() override { return &m_parser; }
//       bool RecognizeContents() override { return m_parser.ReadLine() && m_parser.Expect('#'); }
//       bool ParseStep(ZrResult *rc) override
//       {
//           if (!m_parser.ReadLine()) return false;          // done
//           m_builder.AddItem("locator");                    // a throw ends the load
//           return true;                                     // call me again
//       }
//       CMyLineParser m_parser;
//   };
//
// Recognize opens the file through the parser, asks RecognizeContents and, when it answers
// yes, tells the host that the loader makes a scene (root type "mesh"). LoadObject opens the
// parser and the builder, calls ParseStep until it answers false, and answers 0 or the first
// failure: a code the step stores, a thrown code, the builder's or the parser's. The builder
// is open only during LoadObject; Cleanup closes the parser.
#pragma once

#include <zrsdk/file_parser.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/path_resolve.hpp>
#include <zrsdk/scene_builder.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>

class CZrSceneLoader : public CZrImpl_Loader {
public:
    ~CZrSceneLoader() override;

    ZrResult Recognize(const char *fileName, void *loaderInfo) override;
    ZrResult LoadObject(void *ignored, void *monitor, void *destination) override;
    void Cleanup() override;
    ZrResult HookEntry(void *a, void *b, void *c) override;

    // The parser of the subclass's format: the same object every time, owned by the subclass.
    virtual CZrFileParser *FileParser() = 0;
    // Whether the file the parser has open is of this format.
    virtual bool RecognizeContents() = 0;
    // True makes Recognize set loader flag 2.
    virtual bool LoaderFlags() { return false; }
    virtual void Hook(void *, void *, void *) {}
    // False fails the load.
    virtual bool BeginParse() { return true; }
    virtual bool EndParse() { return true; }
    // One step into the builder; true asks to be called again. A failure code stored through
    // rc ends the load with it.
    virtual bool ParseStep(ZrResult *rc) = 0;

    // Paths met in the file, against the folder of the file being loaded.
    bool ResolvePath(char *out, const char *path);
    bool ResolvePath(std::string &path);

protected:
    CZrSceneBuilder m_builder;

private:
    ZrResult Load(void *monitor, void *destination);

    CZrUser_SceneLoaderTarget m_target;
    std::string m_fileName;
};
