#pragma once
// The correction grid of one galvo: theory and measured positions of rows x columns nodes over a
// square field centred on the origin, and the Z profiles of the same galvo (one per diagonal).
// A plain value; the set's ".txt" file holds the grid and its ".zvt" file the Z data.

#include <QString>
#include <QVector>

struct CorGridNode {
    int no = 0; // 1-based position in m_nodes
    double theoryX = 0;
    double theoryY = 0;
    double actualX = 0;
    double actualY = 0;
};

class CorGridData {
public:
    // Bounds for files chosen by the operator.
    static constexpr int kMinSide = 2;
    static constexpr int kMaxSide = 101;
    static constexpr int kMaxZCount = 200;

    // rows x cols nodes over the field, actual = theory; the Z data stay.
    void init(double range, double scale, int rows, int cols);
    // init, then count zCount with zCount / 2 zero entries per profile, in use.
    void initWithZ(double range, double scale, int rows, int cols, int zCount);
    // count n with n / 2 zero entries per profile; the in-use flag stays.
    bool setZCount(int n);

    // The actual position at theory point (x, y), bilinear between nodes and clamped to the
    // grid's edge. False (outputs untouched) unless the grid has at least 2 x 2 whole nodes.
    bool interpolate(double x, double y, double* ax, double* ay) const;

    bool load(const QString& path);
    bool save(const QString& path) const;
    bool loadZValue(const QString& path);
    bool saveZValue(const QString& path) const;

    QVector<CorGridNode> m_nodes; // row-major, row 0 at the smallest theory Y
    double m_fRange = 0;          // mm
    double m_fScale = 0;          // counts per mm
    int m_nRows = 0;
    int m_nCols = 0;
    // Diagonals toward (+X,+Y), (-X,+Y), (-X,-Y), (+X,-Y); entry 0 next to the centre.
    QVector<int> m_zValues1;
    QVector<int> m_zValues2;
    QVector<int> m_zValues3;
    QVector<int> m_zValues4;
    bool m_bUseZValue = false;
    int m_nCorGridCount = 0;

private:
    void clearZ();
    void clearGrid();
};
