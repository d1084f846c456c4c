#include "document/kdrawingdocument.h"
#include "document/kcallrecorder.h"

KDrawingDocument* KDrawingDocument::ins()
{
    static KDrawingDocument instance;
    return &instance;
}

KDrawingDocument::KDrawingDocument() = default;

void KDrawingDocument::init() { KCallRecorder::ins()->record(QStringLiteral("KDrawingDocument::init")); }

void KDrawingDocument::deInit() { KCallRecorder::ins()->record(QStringLiteral("KDrawingDocument::deInit")); }
