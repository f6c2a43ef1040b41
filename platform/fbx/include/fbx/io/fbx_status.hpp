// Outcome of an importer or exporter call: a code and a text that says what and where.
//
//   if (!importer->Import(scene)) log(importer->GetStatus().GetErrorString());
#pragma once

#include <string>

namespace fbx {

class FbxStatus
{
public:
    enum EStatusCode {
        eSuccess = 0,
        eFailure,
        eInsufficientMemory,
        eInvalidParameter,
        eIndexOutOfRange,
        ePasswordError,
        eInvalidFileVersion,
        eInvalidFile,
        eSceneCheckFail
    };

    FbxStatus() = default;
    FbxStatus(EStatusCode code, std::string text = {}) : mCode(code), mText(std::move(text)) {}

    EStatusCode GetCode() const { return mCode; }
    bool Error() const { return mCode != eSuccess; }
    operator bool() const { return mCode == eSuccess; }
    void Clear()
    {
        mCode = eSuccess;
        mText.clear();
    }
    void SetCode(EStatusCode code, const char *text = nullptr)
    {
        mCode = code;
        mText = text ? text : "";
    }
    const char *GetErrorString() const { return mCode == eSuccess ? "Success" : mText.c_str(); }

private:
    EStatusCode mCode = eSuccess;
    std::string mText;
};

} // namespace fbx
