#include "locator/lazycodecs.h"

#include <QDebug>

#include <dlfcn.h>

namespace {

// The declared signatures, taken unevaluated: the compiler checks the calls below against
// OpenCV's header without the program linking the library.
using Encode = decltype(&cv::imencode);
using Decode = decltype(static_cast<cv::Mat (*)(cv::InputArray, int)>(&cv::imdecode));
using Write = decltype(&cv::imwrite);

struct Codecs {
    Encode encode = nullptr;
    Decode decode = nullptr;
    Write write = nullptr;
};

template <typename F>
F resolve(void* lib, const char* name)
{
    return lib ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

// Loaded once, by the first thread that needs it; never unloaded.
const Codecs& loaded()
{
    static const Codecs c = [] {
        Codecs r;
        void* lib = ::dlopen(OV_IMGCODECS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        r.encode = resolve<Encode>(lib,
                                   "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_"
                                   "InputArrayERSt6vectorIhSaIhEERKSB_IiSaIiEE");
        r.decode = resolve<Decode>(lib, "_ZN2cv8imdecodeERKNS_11_InputArrayEi");
        r.write = resolve<Write>(lib,
                                 "_ZN2cv7imwriteERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_"
                                 "InputArrayERKSt6vectorIiSaIiEE");
        // Without them every model picture read or written fails: say why, once.
        if (!lib)
            qWarning().noquote()
                << QStringLiteral("image codecs not loaded: %1").arg(QString::fromLocal8Bit(::dlerror()));
        else if (!r.encode || !r.decode || !r.write)
            qWarning().noquote() << QStringLiteral("image codecs: %1 lacks a codec function").arg(OV_IMGCODECS_LIBRARY);
        return r;
    }();
    return c;
}

} // namespace

namespace ov::codecs {

bool imencode(const std::string& ext, const cv::Mat& img, std::vector<uchar>& buf, const std::vector<int>& params)
{
    const Encode f = loaded().encode;
    return f && f(ext, img, buf, params);
}

cv::Mat imdecode(const cv::Mat& buf, int flags)
{
    const Decode f = loaded().decode;
    return f ? f(buf, flags) : cv::Mat();
}

bool imwrite(const std::string& filename, const cv::Mat& img, const std::vector<int>& params)
{
    const Write f = loaded().write;
    return f && f(filename, img, params);
}

} // namespace ov::codecs
