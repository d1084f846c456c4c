#pragma once
// The passes over a fill group of the marking process: the group forwards once, then back and
// forth, each backward turn from the last outline, each forward turn leaving out the first (the
// outline the backward turn ended on). `between` runs after every pass but the first.

template <class Group, class Mark, class Between>
bool markBackAndForth(const Group& g, int passes, Mark mark, Between between)
{
    for (const auto& p : g)
        if (!mark(p))
            return false;
    for (int j = 1; j < passes; ++j) {
        if (j % 2 == 1) {
            for (int i = int(g.size()) - 1; i >= 0; --i)
                if (!mark(g.at(i)))
                    return false;
        } else {
            for (int i = 1; i < int(g.size()); ++i)
                if (!mark(g.at(i)))
                    return false;
        }
        if (!between())
            return false;
    }
    return true;
}
