/*
 * Names an export case, gives a running test a file path of its own, and writes a scene to such a
 * path in the case's encoding and version. A test passes TempFile's path to exportScene and keeps
 * the TempFile alive while it reads the file back, since the destructor deletes the file.
 */
#include "export_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace fbx_test {

using namespace fbx;

std::string caseName(const ExportCase &c)
{
    return std::to_string(c.version) + (c.ascii ? "_ascii" : "_binary");
}

TempFile::TempFile(const std::string &stem)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "_" + info->name() : "export";
    // Parameterised tests have slashes in their names, which would turn the file name into a path
    // through folders.
    std::replace(test.begin(), test.end(), '/', '_');
    mPath = (std::filesystem::temp_directory_path() /
             ("orvo_" + std::to_string(::getpid()) + "_" + test + "_" + stem + ".fbx"))
                .string();
}

TempFile::~TempFile()
{
    // With an error code, remove reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(mPath, ec);
}

std::string exportScene(FbxManager &manager, FbxScene &scene, const ExportCase &c, const std::string &path)
{
    FbxIOPluginRegistry *registry = manager.GetIOPluginRegistry();
    int writer = -1;
    for (int i = 0; i < registry->GetWriterFormatCount(); ++i) {
        const bool binary = std::string_view(registry->GetWriterFormatDescription(i)).find("binary") != std::string_view::npos;
        // Unequal flags mean a match: a binary writer for ascii false, a text writer for ascii
        // true.
        if (registry->WriterIsFBX(i) && binary != c.ascii) {
            writer = i;
            break;
        }
    }
    FbxExporter *exporter = FbxExporter::Create(&manager, "");
    std::string error;
    if (!exporter->Initialize(path.c_str(), writer, manager.GetIOSettings()))
        error = std::string("initialize: ") + exporter->GetStatus().GetErrorString();
    else if (!exporter->SetFileExportVersion(c.versionName))
        error = std::string("version: ") + exporter->GetStatus().GetErrorString();
    else if (!exporter->Export(&scene))
        error = std::string("export: ") + exporter->GetLastErrorString();
    exporter->Destroy();
    return error;
}

} // namespace fbx_test
