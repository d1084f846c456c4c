/*
 * Enters the vision classes in the service table and connects them to the marking, editing,
 * calibration and configuration code. Registration mostly stores lambdas: start and stop steps are
 * filed under a phase and a number, and the singletons they name are looked up when a lambda runs.
 * Other code reaches the mark locator through a stateless adapter, so the mark list, templates and
 * records stay in the locator itself. The adapter and the canvas share one conversion from the
 * locator's marks to points. Ports are handed over by address, which is why the objects behind
 * them are function statics.
 */
#include "vision/visionservices.h"

#include "base/servicetable.h"
#include "camera/kimagingcamera.h"
#include "document/keditingview.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "vision/kautocalivision.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kcameraoperat.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

namespace {

QList<QPointF> markPoints()
{
    // Builds a new list in the locator's order, so a caller may change the result without touching
    // the locator's marks. No marks gives an empty list. Only x and y are carried over.
    QList<QPointF> out;
    for (const MarkPoint& m : KMarkLocatorAction::ins()->CoorVec())
        out << QPointF(m.x, m.y);
    return out;
}

// The marking controller's file menu and the document's side file reach the mark locator.
class MarkLocator final : public MarkLocatorPort {
public:
    void openFileReset() override { KMarkLocatorAction::ins()->openFileReset(); }
    QList<QPointF> coorVec() const override { return markPoints(); }
    void setCoorVec(const QList<QPointF>& marks) override
    {
        // The whole list is converted before the locator is called once, so it never receives a
        // half-built set. Order is kept: (10, 5) and (20, 5) become points 0 and 1. An empty input
        // is passed on as an empty list.
        QList<MarkPoint> points;
        for (const QPointF& p : marks)
            points << MarkPoint{p.x(), p.y()};
        KMarkLocatorAction::ins()->setCoorVec(points);
    }
    QStringList templateList() const override { return KMarkLocatorAction::ins()->templateList(); }
    void setTemplateList(const QStringList& names) override { KMarkLocatorAction::ins()->setTemplateList(names); }
    QPointF recordTheory(int i) const override
    {
        // Columns 0 and 1 of the row hold the theoretical x and y. The index goes through without
        // a range check here, so the caller must pass a row that matrixRow accepts.
        const KMarkLocatorAction::MatrixRow r = KMarkLocatorAction::ins()->matrixRow(i);
        return QPointF(r[0], r[1]);
    }
    void setRecord(int i, const QPointF& theory, const QPointF& measured) override
    {
        KMarkLocatorAction::ins()->setMarkRecord(i, theory, measured);
    }
    void setRow(int row, const QString& text, int role) override
    {
        KMarkLocationModel::ins()->onSetData(row, text, role);
    }
};

} // namespace

namespace ov {

void registerVisionServices(ServiceTable& table)
{
    table.add(
        Service::of<KVisionView>("KVisionView")
            .context("visionView", 8)
            // The Imaging Source cameras' grabbers come into being on the thread pool, unawaited.
            .start(StartPhase::Services, 56, [] { KImagingCamera::startRecords(); })
            .start(StartPhase::Localised, 50, "KVisionView::startVision", [] { KVisionView::ins()->startVision(); })
            .stop(StopPhase::Save, 40, "KVisionView::saveSetup", [] { KVisionView::ins()->saveSetup(); })
            .stop(StopPhase::Save, 130, "KVisionView::stopAndSaveSetup",
                  [] { KVisionView::ins()->stopAndSaveSetup(); }));
    table.add(
        Service::of<KContourView>("KContourView")
            .context("contourView", 9)
            // Template indexes of the extended parameters follow the locator's model list.
            .start(StartPhase::Services, 55,
                   [] {
                       // The source is a function, not a list taken at start, so each call asks
                       // the contour view for its names at that moment.
                       ExtendedParameter::ins()->setTemplateNameSource(
                           [] { return KContourView::ins()->contourNames(); });
                   })
            .start(StartPhase::Localised, 60, "KContourView::initDatabase", [] { KContourView::ins()->initDatabase(); })
            // The database connection goes before the application object.
            .stop(StopPhase::Release, 50, [] { KContourView::ins()->closeDatabase(); }));
    table.add(Service::of<KCameraOperat>("KCameraOperat")
                  .context("cameraOperat", 25)
                  // The light outputs of galvo heads 1 and 2 off.
                  .stop(StopPhase::SafeState, 20, [] {
                      KCameraOperat::ins()->setPowerLight(1, 0);
                      KCameraOperat::ins()->setPowerLight(2, 0);
                  }));
    table.add(Service::of<KMarkLocationModel>("KMarkLocationModel")
                  .context("markLocatorModel", 26)
                  .start(StartPhase::Localised, 10, [] { KMarkLocationModel::ins()->init(); }));
    table.add(Service::of<KMarkLocatorAction>("KMarkLocatorAction")
                  .context("markLocator", 27)
                  .start(StartPhase::Services, 24,
                         [] {
                             // The port is stored as a pointer and used after this step has
                             // returned, so the adapter must be static; a plain local would leave
                             // that pointer dangling.
                             static MarkLocator locator;
                             KMarkAction::ins()->setLocatorPort(&locator);
                             // The editing view numbers the marks on the canvas and repaints
                             // when they change; a change from another thread repaints queued.
                             KEditingView::ins()->setMarkPointSource(markPoints);
                             KMarkLocatorAction::setRepaintHook(
                                 [] { QMetaObject::invokeMethod(KEditingView::ins(), &KEditingView::viewUpdate); });
                         })
                  // The marking run's mark capture recognises through the locator.
                  .start(StartPhase::Prepare, 92, [] {
                      // x and y are references passed straight through, so whatever the locator
                      // writes to them reaches the marking run, along with its unchanged return
                      // value.
                      KMarkProcess::runHooks().recognize = [](int select, double& x, double& y, int num, int plat) {
                          return KMarkLocatorAction::ins()->execRecognition2(select, x, y, num, plat);
                      };
                  }));
    table.add(Service::of<KAutoMarkPointRecong>("KAutoMarkPointRecong").context("autoRecongMakr", 51).joins(90));
    table.add(Service::of<KVisionProxy>("KVisionProxy")
                  .context("visionProxy", 53)
                  .start(StartPhase::Ready, 10, [] { KVisionProxy::ins()->connectExternal(); })
                  .stop(StopPhase::Save, 140, [] { KVisionProxy::ins()->disconnectExternal(); }));

    // The automatic galvo calibration sees through the vision view and the proxy.
    static KAutoCaliVision autoCaliVision;
    // Set during registration itself, not in a start step. The object is static because the
    // calibration keeps using its address after this function returns.
    KAutoGalvoCali::setVisionPort(&autoCaliVision);

    auto& sections = ConfigSections::ins();
    // One key serves both directions: the first lambda applies a stored object to the proxy, the
    // second produces the object to store. Changing the key would separate existing configurations
    // from the proxy.
    sections.addObject(
        QStringLiteral("visionProxy"), [](const QJsonObject& o) { KVisionProxy::ins()->fromJson(o); },
        [] { return KVisionProxy::ins()->toJson(); });
    // The station offsets, once the configuration has been loaded.
    sections.setInitHook([] { KCameraOperat::ins()->loadOffset8(); });

    // What the floors above plug into the vision side.
    table.addSeam(QStringLiteral("KMarkLocatorAction::setRecognitionStopPort"),
                  [] { return KMarkLocatorAction::hasRecognitionStopPort(); });
    // The check is a lambda because the answer changes over time: the hook is installed by the
    // locator's Services step above, which has not run yet when this line registers the seam.
    table.addSeam(QStringLiteral("KMarkLocatorAction::setRepaintHook"),
                  [] { return KMarkLocatorAction::hasRepaintHook(); });
    table.addSeam(QStringLiteral("KAutoMarkPointRecong::setMovePort"),
                  [] { return KAutoMarkPointRecong::movePort() != nullptr; });
}

} // namespace ov
