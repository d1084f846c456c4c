#include "document/documentservices.h"

#include "base/servicetable.h"
#include "document/kactiondispatch.h"
#include "document/kcurvestore.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "document/klaserhead.h"
#include "document/kmachineport.h"

#include <QColor>

namespace ov {

void registerDocumentServices(ServiceTable& table)
{
    // From the first step on, entities read the document's layer tables and view switches.
    table.add(Service::of<KDocumentEnvironment>("KDocumentEnvironment").start(StartPhase::Prepare, 0, [] {
        KDocumentEnvironment::install();
    }));
    table.add(Service::of<KDrawingView>("KDrawingView")
                  .context("drawingView", 2)
                  // Switched off with the user settings' switch, recorded there.
                  .start(StartPhase::Localised, 91,
                         [] {
                             KDrawingView::ins()->setArrowVisible(false);
                             KDrawingView::ins()->setStartPointVisible(false);
                         })
                  .start(StartPhase::WindowLoaded, 50, "cutRangeColor",
                         [] { KDrawingView::ins()->setCutRangeColor(QColor(255, 255, 255, 255)); }));
    // Its crash call writes the setup file: armed only once the file has been loaded, since
    // before that it would replace the stored one with values never read.
    table.add(Service::of<KActionDispatch>("KActionDispatch")
                  .context("actionDispatch", 3)
                  .start(StartPhase::Localised, 40, [] { KActionDispatch::ins()->init(); })
                  .stop(StopPhase::Save, 80, [] { KActionDispatch::ins()->deInit(); })
                  .crash(CrashStep::ActionDispatchDeInit, [](void* o) { static_cast<KActionDispatch*>(o)->deInit(); }));
    table.add(Service::of<KEditingView>("KEditingView").context("editingView", 10));
    table.add(Service::of<KDrawingDocument>("KDrawingDocument")
                  .start(StartPhase::Services, 50, [] { KDrawingDocument::ins()->init(); })
                  .stop(StopPhase::Save, 90, [] { KDrawingDocument::ins()->deInit(); })
                  .crashMember<KDrawingDocument, &KDrawingDocument::deInit>(CrashStep::DocumentDeInit));

    // What the document itself and the floors above plug into the entities and the document.
    table.addSeam(QStringLiteral("KEntityEnvironment::install"),
                  [] { return KEntityEnvironment::ins() == KDocumentEnvironment::ins(); });
    table.addSeam(QStringLiteral("KDrawingDocument::setSelectionObserver"),
                  [] { return KDrawingDocument::ins()->hasSelectionObserver(); });
    table.addSeam(QStringLiteral("KCurveStore::setProvider"), [] { return KCurveStore::current() != nullptr; });
    table.addSeam(QStringLiteral("ov::setLaserHeadProvider"), [] { return hasLaserHeadProvider(); });
    table.addSeam(QStringLiteral("KMachinePort::install"), [] { return KMachinePort::current() != nullptr; });
    table.addSeam(QStringLiteral("KEditingView::setMarkPointSource"),
                  [] { return KEditingView::ins()->hasMarkPointSource(); });
}

} // namespace ov
