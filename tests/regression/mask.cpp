/*
 * Compiles a small regular expression into a flat list of steps and runs that list over a line of
 * text. Reader parses the text into a Node tree, emit flattens the tree into the steps a Mask
 * holds, and find walks them with all its threads in step, one character at a time, so it does not
 * backtrack. The match it reports starts leftmost and, from that start, runs longest. Since
 * replace repeats find from a moving offset, places are counted from the start of the whole line,
 * not from the offset.
 */
#include "mask.h"

#include <limits>
#include <utility>

namespace regression {

namespace {

using Chars = std::bitset<256>;
// Cannot collide with a count read from an expression, since those are built from digits alone and
// are not negative.
constexpr int kNoLimit = -1;

// An expression as read: a class of characters, a sequence, alternatives,
// a repeat of its one part, or an anchor.
struct Node {
    enum Kind { Take, Sequence, Choice, Repeat, Start, End } kind = Sequence;
    Chars takes;
    std::vector<Node> parts;
    int least = 0, most = 0;  // a repeat's counts (most kNoLimit: any)
};

Node of(Node::Kind kind) {
    Node n;
    n.kind = kind;
    return n;
}

// Both ends are included. The counter is wider than unsigned char so that the loop can end when to
// is 255; a char counter would wrap to 0.
Chars range(unsigned char from, unsigned char to) {
    Chars c;
    for (unsigned v = from; v <= to; ++v) c.set(v);
    return c;
}

// The class of an escape letter (\d \s \w and their complements), or the
// letter itself.
Chars escaped(char letter) {
    const Chars digits = range('0', '9');
    const Chars blanks = range('\t', '\r') | range(' ', ' ');
    const Chars word = digits | range('A', 'Z') | range('a', 'z') | range('_', '_');
    switch (letter) {
        case 'd': return digits;
        case 'D': return ~digits;
        case 's': return blanks;
        case 'S': return ~blanks;
        case 'w': return word;
        case 'W': return ~word;
        // Any other letter stands for itself, so \. is a plain full stop, and \n is the letter n,
        // not a newline.
        default: {
            const auto c = static_cast<unsigned char>(letter);
            return range(c, c);
        }
    }
}

// Reads an expression by recursive descent (as deep as the expression's
// groups, never as its text is long); ok false at the first fault.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The position check rejects leftovers: in "a)b" the sequence stops at the stray bracket with
    // ok_ still true, and only this test turns the expression down.
    bool read(Node& whole) {
        whole = choice();
        return ok_ && at_ == text_.size();
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
    bool ok_ = true;

    bool more() const { return ok_ && at_ < text_.size(); }
    char peek() const { return text_[at_]; }
    // Clearing ok_ makes more() false, which ends the loops of the callers as the recursion
    // unwinds. The empty node returned is only a filler, because read() then reports failure.
    Node fault() {
        ok_ = false;
        return {};
    }

    Node choice() {
        Node first = sequence();
        if (!more() || peek() != '|') return first;
        Node c = of(Node::Choice);
        c.parts.push_back(std::move(first));
        while (more() && peek() == '|') {
            ++at_;
            // A sequence may be empty, so "a|" is valid and its second alternative matches the
            // empty text.
            c.parts.push_back(sequence());
        }
        return c;
    }

    Node sequence() {
        Node s = of(Node::Sequence);
        while (more() && peek() != '|' && peek() != ')') s.parts.push_back(repeated());
        return s;
    }

    // A count of a brace repeat; false when there are no digits.
    bool count(int& value) {
        // The largest count accepted is 99999. Reading stops once the value reaches 100000, which
        // keeps it well within an int before the cast.
        const size_t from = at_;
        long long v = 0;
        while (at_ < text_.size() && peek() >= '0' && peek() <= '9' && v < 100000) v = v * 10 + (text_[at_++] - '0');
        value = static_cast<int>(v);
        return at_ > from && v < 100000;
    }

    Node repeated() {
        Node atom = single();
        // Repeats stack: each turn wraps what was read so far. So "a+?" is an optional "a+", not a
        // reluctant one.
        while (more() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')) {
            Node r = of(Node::Repeat);
            const char q = text_[at_++];
            r.least = q == '+' ? 1 : 0;
            r.most = q == '?' ? 1 : kNoLimit;
            if (q == '{') {
                if (!count(r.least)) return fault();
                // {3} means exactly three, {3,} three or more, {3,5} three to five. {,5} is a
                // fault because count() needs a digit for the lower bound.
                r.most = r.least;
                if (at_ < text_.size() && peek() == ',') {
                    ++at_;
                    r.most = kNoLimit;
                    if (at_ < text_.size() && peek() != '}' && !count(r.most)) return fault();
                }
                if (at_ >= text_.size() || text_[at_++] != '}') return fault();
                if (r.most != kNoLimit && r.most < r.least) return fault();
            }
            r.parts.push_back(std::move(atom));
            atom = std::move(r);
        }
        return atom;
    }

    Node take(const Chars& c) {
        Node t = of(Node::Take);
        t.takes = c;
        return t;
    }

    // Reads a character unconditionally, so the caller must have checked more() first, as
    // sequence() does.
    Node single() {
        const char c = text_[at_++];
        switch (c) {
            case '(': {
                if (text_.substr(at_, 2) == "?:") at_ += 2;
                Node inner = choice();
                if (!more() || text_[at_++] != ')') return fault();
                // A group leaves no node of its own and captures nothing; "(" and "(?:" act alike.
                return inner;
            }
            case '[': return bracket();
            case '.': return take(~range('\n', '\n'));
            case '\\':
                if (at_ >= text_.size()) return fault();
                return take(escaped(text_[at_++]));
            case '^': return of(Node::Start);
            case '$': return of(Node::End);
            case '*':
            case '+':
            case '?':
            case '{':
            case ')': return fault();  // nothing to repeat, or no group to close
            default: return take(range(static_cast<unsigned char>(c), static_cast<unsigned char>(c)));
        }
    }

    Node bracket() {
        Chars c;
        const bool negated = at_ < text_.size() && peek() == '^';
        if (negated) ++at_;
        // A closing bracket ends the class even in first place, so "[]" is an empty class that no
        // character fits.
        while (at_ < text_.size() && peek() != ']') {
            char first = text_[at_++];
            if (first == '\\') {
                if (at_ >= text_.size()) return fault();
                const char letter = text_[at_++];
                if (std::string_view("dDsSwW").find(letter) != std::string_view::npos) {
                    c |= escaped(letter);
                    continue;
                }
                first = letter;
            }
            // A hyphen makes a range only with something other than the closing bracket after it;
            // in "[a-]" it is an ordinary character.
            if (at_ + 1 < text_.size() && peek() == '-' && text_[at_ + 1] != ']') {
                ++at_;
                char last = text_[at_++];
                if (last == '\\') {
                    if (at_ >= text_.size()) return fault();
                    last = text_[at_++];
                }
                if (static_cast<unsigned char>(last) < static_cast<unsigned char>(first)) return fault();
                c |= range(static_cast<unsigned char>(first), static_cast<unsigned char>(last));
            } else {
                c |= range(static_cast<unsigned char>(first), static_cast<unsigned char>(first));
            }
        }
        if (at_ >= text_.size()) return fault();  // no closing bracket
        ++at_;
        return take(negated ? ~c : c);
    }
};

// Writes the steps of a node at the end of the program.
void emit(const Node& n, std::vector<Mask::Step>& p) {
    auto add = [&](Mask::Step::Kind kind) {
        Mask::Step s;
        s.kind = kind;
        s.next = static_cast<int>(p.size()) + 1;
        p.push_back(s);
        // An index is handed back rather than a reference, because later push_backs may move the
        // steps.
        return p.size() - 1;
    };
    switch (n.kind) {
        case Node::Take: p[add(Mask::Step::Take)].takes = n.takes; return;
        case Node::Start: add(Mask::Step::Start); return;
        case Node::End: add(Mask::Step::End); return;
        case Node::Sequence:
            for (const Node& part : n.parts) emit(part, p);
            return;
        case Node::Choice: {
            // Split to this part or the next choice; each part jumps to the end.
            std::vector<size_t> jumps;
            // For "a|b" from index 0: 0 splits to 1 or 3, 1 takes a, 2 jumps to 4, 3 takes b. The
            // last alternative needs neither split nor jump.
            for (size_t k = 0; k < n.parts.size(); ++k) {
                size_t split = 0;
                if (k + 1 < n.parts.size()) split = add(Mask::Step::Split);
                emit(n.parts[k], p);
                if (k + 1 < n.parts.size()) {
                    jumps.push_back(add(Mask::Step::Jump));
                    p[split].other = static_cast<int>(p.size());
                }
            }
            for (const size_t j : jumps) p[j].next = static_cast<int>(p.size());
            return;
        }
        case Node::Repeat: {
            const Node& part = n.parts.front();
            // Counts are unrolled by emitting the part again, so the program grows with them, and
            // nested counts multiply: (a{10}){10} gives 100 takes.
            for (int k = 0; k < n.least; ++k) emit(part, p);
            if (n.most == kNoLimit) {
                // For "a*" from index 0: 0 splits to 1 or 3, 1 takes a, 2 jumps back to 0.
                const size_t loop = add(Mask::Step::Split);
                emit(part, p);
                p[add(Mask::Step::Jump)].next = static_cast<int>(loop);
                p[loop].other = static_cast<int>(p.size());
                return;
            }
            std::vector<size_t> splits;
            for (int k = n.least; k < n.most; ++k) {
                splits.push_back(add(Mask::Step::Split));
                emit(part, p);
            }
            // Each optional copy can leave straight for the end. "a{2,4}" is two takes, then
            // split, take, split, take, with both splits leading to index 6.
            for (const size_t s : splits) p[s].other = static_cast<int>(p.size());
            return;
        }
    }
}

}  // namespace

std::optional<Mask> Mask::compile(std::string_view expression) {
    Node whole;
    if (!Reader(expression).read(whole)) return std::nullopt;
    Mask m;
    emit(whole, m.program_);
    // Must come last: splits and jumps aimed at the end of the program land on this step.
    m.program_.push_back(Step{});  // the match
    return m;
}

// Returns false with start and end untouched when nothing matches, also when from lies beyond the
// line.
bool Mask::find(std::string_view line, size_t from, size_t& start, size_t& end) const {
    // The threads at a place: a step that takes a character or ends the
    // match, with the place its match started, in the order of their starts
    // (an earlier start first). A step that a thread of an earlier start
    // already holds at the place is not taken twice.
    struct Thread {
        int step;
        size_t start;
    };
    std::vector<Thread> now, next;
    // Holds the last place at which each step was entered, so moving on needs no clearing. The
    // starting value equals no place that occurs.
    std::vector<size_t> seen(program_.size(), std::numeric_limits<size_t>::max());
    std::vector<int> pending;
    auto enter = [&](std::vector<Thread>& into, int first, size_t begun, size_t place) {
        pending.assign(1, first);
        while (!pending.empty()) {
            const int s = pending.back();
            pending.pop_back();
            // Besides dropping duplicates, this ends loops that take no character, such as the one
            // in "(a*)*".
            if (seen[static_cast<size_t>(s)] == place) continue;
            seen[static_cast<size_t>(s)] = place;
            const Step& step = program_[static_cast<size_t>(s)];
            switch (step.kind) {
                case Step::Split:
                    pending.push_back(step.other);  // taken after next
                    pending.push_back(step.next);
                    break;
                case Step::Jump: pending.push_back(step.next); break;
                case Step::Start:
                    // Tests the line's beginning, not from, so a later search in the same line
                    // cannot match "^" again.
                    if (place == 0) pending.push_back(step.next);
                    break;
                case Step::End:
                    if (place == line.size()) pending.push_back(step.next);
                    break;
                default: into.push_back({s, begun});
            }
        }
    };
    bool found = false;
    for (size_t place = from; place <= line.size(); ++place) {
        // The new start is entered after the threads carried over, which keeps the list ordered by
        // start. Once a match is found, later starts cannot win.
        if (!found) enter(now, 0, place, place);
        next.clear();
        for (const Thread& t : now) {
            if (found && t.start > start) break;
            const Step& step = program_[static_cast<size_t>(t.step)];
            if (step.kind == Step::Match) {
                // An earlier start may finish after a later one. With "abcd|b" on "abcd", 1 to 2
                // is found first, then replaced by 0 to 4. For the same start, the longer match
                // wins, so "a|ab" takes both letters of "ab".
                if (!found || t.start < start || place > end) {
                    found = true;
                    start = t.start;
                    end = place;
                }
                continue;
            }
            if (place < line.size() && step.takes.test(static_cast<unsigned char>(line[place])))
                enter(next, step.next, t.start, place + 1);
        }
        std::swap(now, next);
        // Threads that could still improve the match keep the loop going; when none remain the
        // result is final.
        if (found && now.empty()) break;
    }
    return found;
}

// The text in by is inserted literally. Replacing "a*" by "x" in "baac" gives "xbxxcx": an empty
// match is also replaced right behind "aa" and at the end of the line.
std::string Mask::replace(std::string_view line, std::string_view by) const {
    std::string out;
    size_t from = 0;
    // Equality is allowed so that an empty match at the end is still found: "$" replaced by "!"
    // turns "abc" into "abc!".
    while (from <= line.size()) {
        size_t start = 0, end = 0;
        if (!find(line, from, start, end)) {
            out.append(line.substr(from));
            break;
        }
        out.append(line.substr(from, start - from)).append(by);
        if (end > start) {
            from = end;
            continue;
        }
        // An empty match: the character after it stays, the search goes on
        // behind it.
        if (start < line.size()) out.push_back(line[start]);
        // Stepping past the place is what ends the loop; searching again from start would find the
        // same empty match.
        from = start + 1;
    }
    return out;
}

}  // namespace regression
