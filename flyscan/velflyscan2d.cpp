/*
 * Passes the host's calls to the one FlyScan2D engine that the facade creates and owns, mostly by
 * writing its members or calling its para and drills. Stop, Pause and Resume instead store flags
 * in the CThread that para.thread points to. With no thread set they do nothing and leave no
 * request behind.
 */
#include "flyscan/velflyscan2d.h"

#include "flyscan/flyscan2d.h"

namespace NS_VEL_VDS2 {

CVelFlyScan2D::CVelFlyScan2D() : m_pEngine(new FlyScan2D) {}

// Defined here because the header only declares FlyScan2D, and unique_ptr needs the complete type
// to delete it.
CVelFlyScan2D::~CVelFlyScan2D() = default;

void CVelFlyScan2D::SetInitPara(const TFlyPara& para) { m_pEngine->SetInitPara(para); }

int CVelFlyScan2D::LoadParasFromFile(const char* path) { return m_pEngine->para.LoadFromIni(path) ? 1 : 0; }

int CVelFlyScan2D::SaveParasToFile(const char* path) { return m_pEngine->para.SaveToIni(path) ? 1 : 0; }

int CVelFlyScan2D::AddDrillsFromFile(const char* path) { return m_pEngine->drills.AddDrillsFromFile(path); }

int CVelFlyScan2D::SaveDrillsToFile(const char* path) { return m_pEngine->drills.SaveDrillsToFile(path); }

void CVelFlyScan2D::AddDrill(const shared_ptr<CDrill>& drill) { m_pEngine->drills.AddDrill(drill); }

void CVelFlyScan2D::ClearDrills() { m_pEngine->drills.ClearDrills(); }

void CVelFlyScan2D::ShowDrills(ICadDraw* draw)
{
    if (!draw)
        return;
    for (const TDrillItem& item : m_pEngine->drills.items)
        draw->DrawDrill(item.drill);
}

int CVelFlyScan2D::Prepare(CErrInfoStack& err) { return m_pEngine->Prepare(err); }

int CVelFlyScan2D::Fly(CErrInfoStack& err) { return m_pEngine->Fly(err); }

void CVelFlyScan2D::Stop(EStopWay way)
{
    CThread* t = m_pEngine->para.thread;
    if (!t)
        return;
    // The way first: the engine reads the request, then the way.
    t->nStopNow.store(way == eStopNow ? 1 : 0);
    t->nStopRequest.store(1);
}

void CVelFlyScan2D::Pause()
{
    if (CThread* t = m_pEngine->para.thread)
        t->nSuspended.store(1);
}

void CVelFlyScan2D::Resume()
{
    if (CThread* t = m_pEngine->para.thread)
        t->nSuspended.store(0);
}

void CVelFlyScan2D::SetCsltPara(double a, double b, double c, double d, double e, double f)
{
    FlyScan2D& g = *m_pEngine;
    g.fUserA = a;
    g.fUserB = b;
    g.fUserC = c;
    g.fUserD = d;
    g.fUserE = e;
    g.fUserF = f;
}

int CVelFlyScan2D::SetCsltCallback(ICoordTrans* trans)
{
    m_pEngine->pUserTrans = trans;
    return 1;
}

void CVelFlyScan2D::EnableUserCoordTrans(bool on) { m_pEngine->bUserTrans = on; }

void CVelFlyScan2D::SetDebugDumpPlace(const char* directory, const char* tag)
{
    // Null becomes an empty text, since assigning a null char pointer to a std::string is
    // undefined.
    m_pEngine->strDumpDir = directory ? directory : "";
    m_pEngine->strDumpTag = tag ? tag : "";
}

// A refused index or text leaves both the stored text and the send flag as they were. The
// separator set is built with an explicit length of 4 so that its NUL byte counts too.
void CVelFlyScan2D::TransCsol(const std::string& text, int index, bool send)
{
    if (index != 1 && index != 2)
        return;
    // The texts go to the card verbatim; a separator or line end would split the frame.
    if (text.find_first_of(std::string("\r\n|\0", 4)) != std::string::npos)
        return;
    m_pEngine->strTrans[index - 1] = text;
    // One flag serves both texts, so the last accepted call decides it for the pair.
    m_pEngine->bTrans = send;
}

void CVelFlyScan2D::ShowPathPlanResult(ICadDraw* draw)
{
    if (!draw)
        return;
    m_pEngine->DrawBlockGrid(draw);
    m_pEngine->DrawPlan(draw);
}

// The scanner stays owned by the engine; the caller must not delete it.
HIScanner* CVelFlyScan2D::GetScanner() { return m_pEngine->scanner.get(); }

std::vector<CVelFlyScan2D::SegmentInfo> CVelFlyScan2D::getAllSegmentInfo() { return m_pEngine->SegmentInfos(); }

} // namespace NS_VEL_VDS2
