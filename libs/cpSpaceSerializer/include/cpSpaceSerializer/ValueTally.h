#ifndef VALUETALLY_H
#define VALUETALLY_H

#include <array>
#include <cstddef>
#include <vector>

// The values a reader of the editor's files did not take as the file says
// them, counted by the one rule of both readers (the physics file's and the
// level file's): each value once, in the order met; a point, its x and y, is
// one value; and nothing of an object the reader then refuses, which is not
// there to be told of. A Note is what the reader keeps of a value to tell it
// (its kind, its name).
template <typename Note>
class ValueTally
{
public:
    enum Way {
        // Past a bound, held at it.
        Held,
        // Text that is there but no number, read as 0.
        Replaced,
        // Text that goes on past the number it begins with, read as that number.
        Truncated,
        WayCount
    };

    void note(Way way, const Note& value)
    {
        std::vector<Note>& notes = m_notes[way];
        if (m_pointDepth > 0 && notes.size() > m_pointStart[way])
            return;
        notes.push_back(value);
    }
    const std::vector<Note>& notes(Way way) const { return m_notes[way]; }
    void clear()
    {
        for (std::vector<Note>& notes : m_notes)
            notes.clear();
    }

    // While one lives (they nest), each way counts the values noted as one,
    // the first of them.
    class Point
    {
    public:
        explicit Point(ValueTally& tally)
            : m_tally(tally)
        {
            if (m_tally.m_pointDepth++ == 0) {
                for (int way = 0; way < WayCount; ++way)
                    m_tally.m_pointStart[way] = m_tally.m_notes[way].size();
            }
        }
        ~Point() { --m_tally.m_pointDepth; }
        Point(const Point&) = delete;
        Point& operator=(const Point&) = delete;

    private:
        ValueTally& m_tally;
    };

    // Where the notes stand before an object is read; forgetSince takes back
    // what it noted when the reader then refuses it, forgetBetween what an
    // object read earlier noted, once that object is refused after others.
    struct Mark
    {
        std::array<std::size_t, WayCount> sizes;
    };
    Mark mark() const
    {
        Mark mark;
        for (int way = 0; way < WayCount; ++way)
            mark.sizes[way] = m_notes[way].size();
        return mark;
    }
    void forgetSince(const Mark& mark)
    {
        for (int way = 0; way < WayCount; ++way) {
            std::vector<Note>& notes = m_notes[way];
            if (notes.size() > mark.sizes[way])
                notes.erase(notes.begin() + std::ptrdiff_t(mark.sizes[way]), notes.end());
        }
    }

    void forgetBetween(const Mark& from, const Mark& to)
    {
        for (int way = 0; way < WayCount; ++way) {
            std::vector<Note>& notes = m_notes[way];
            if (from.sizes[way] < to.sizes[way] && to.sizes[way] <= notes.size())
                notes.erase(notes.begin() + std::ptrdiff_t(from.sizes[way]),
                            notes.begin() + std::ptrdiff_t(to.sizes[way]));
        }
    }

private:
    std::array<std::vector<Note>, WayCount> m_notes;
    std::array<std::size_t, WayCount> m_pointStart{};
    int m_pointDepth = 0;
};

#endif // VALUETALLY_H
