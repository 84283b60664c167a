/*
 * Finds each money column in a tokenized statement and decides whether the value beside it is put
 * into storage form (integer ten-thousandths), whether the column is wrapped so it reads as an
 * amount, or whether the statement is refused. PlaceMoney builds a Placer. Its run first indexes
 * the significant tokens (matching parentheses, depth, enclosing parenthesis, ordinals of bound
 * values), then handles INSERT column lists, then sends every other money operand through place.
 * Edits collect in per-token prefix and suffix strings and are written into the tokens only at the
 * end, and only with edit set and no refusal. The first refusal message is kept. Without edit the
 * same walk only collects parameter numbers and result columns.
 */
#include "data/engine/Zeb_DbSqlMoney.h"

#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTypes.h"

#include <algorithm>
#include <optional>

namespace {

// Closes the "(" that toAmount puts before an operand, so the stored units divide into a real
// amount: 12500 reads as 1.25.
const QLatin1String kToAmount(" / 10000.0)");

bool IsName(const SqlToken &token)
{
    return token.kind == SqlTokenKind::Word || token.kind == SqlTokenKind::QuotedIdent;
}

// Quoted names are unquoted and then folded like plain words, so "Price" and price give the same
// key as the folded names in MoneyColumns.
QString NameOf(const SqlToken &token)
{
    return FoldIdentifier(token.kind == SqlTokenKind::QuotedIdent ? token.unquoted() : token.text);
}

bool WordIn(const SqlToken &token, const QStringList &words)
{
    return token.kind == SqlTokenKind::Word && words.contains(token.text, Qt::CaseInsensitive);
}

// Words that end an operand of a comparison.
const QStringList &StopWords()
{
    static const QStringList words =
        QStringLiteral("and or not then when else end where group order having limit offset union intersect except "
                       "from as asc desc collate on using join inner left right full cross natural is between in like "
                       "glob escape set values returning window by")
            .split(QLatin1Char(' '));
    return words;
}

// Words before a parenthesis that make it a group, not a function call.
const QStringList &NonFunctionWords()
{
    static const QStringList words =
        QStringLiteral("and or not where on in exists values select when then else case set by having from join "
                       "using as between like is return into")
            .split(QLatin1Char(' '));
    return words;
}

// Functions whose arguments may be amounts: they answer in amounts or count.
const QStringList &AmountFunctions()
{
    static const QStringList words =
        QStringLiteral("abs round avg sum total min max coalesce ifnull nullif count").split(QLatin1Char(' '));
    return words;
}

const QStringList &ClauseWords()
{
    static const QStringList words =
        QStringLiteral("select from where set values by having on returning limit").split(QLatin1Char(' '));
    return words;
}

// A decimal number text shifted by four places: "0.05" -> "500",
// "0.00005" -> "0.5". Without `whole`, places beyond the fourth stay as a
// fraction; with it they are refused. Exponents are refused.
std::optional<QString> ScaleNumber(const QString &text, bool whole)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // A sign or an exponent such as "1e3" fails this digit test, so only plain unsigned decimals
    // are scaled. An empty integer part, as in ".5", passes.
    for (const QString &part : {integer, fraction}) {
        for (const QChar c : part) {
            if (!c.isDigit())
                return std::nullopt;
        }
    }
    // The fraction is padded to four places and anything beyond the fourth place becomes rest. For
    // example, "12.345678" gives units "123456" and rest "78", so it becomes "123456.78" without
    // whole and is refused with whole. "7" becomes "70000".
    fraction = fraction.leftJustified(4, QLatin1Char('0'));
    QString rest = fraction.mid(4);
    while (rest.endsWith(QLatin1Char('0')))
        rest.chop(1);
    if (whole && !rest.isEmpty())
        return std::nullopt;
    QString units = integer + fraction.left(4);
    // Leading zeros are dropped but one digit always stays, so "0.0" gives "0" and not an empty
    // text.
    while (units.size() > 1 && units.startsWith(QLatin1Char('0')))
        units.remove(0, 1);
    return rest.isEmpty() ? units : units + QLatin1Char('.') + rest;
}

// Runs one pass over the caller's token list and changes it in place. Every position k in its
// methods is an index into sig_, the significant tokens, and not into tokens_. All the per-token
// lists run parallel to sig_.
class Placer {
public:
    Placer(QList<SqlToken> &tokens, const MoneyColumns &columns, bool edit)
        : tokens_(tokens), columns_(columns), edit_(edit)
    {
    }

    MoneyPlacement run();

private:
    // The kind of operand on the other side of a money column. Number, String, Param and Null can
    // be put into storage form (see scalable). Select is refused. Expression and Empty make the
    // column read as an amount.
    enum class Partner { Empty, Number, String, Param, Null, Money, Select, Expression };

    // tok does no range check. symbol and word do, so they can safely be asked about k - 1 or k +
    // 1 at either end of the list.
    const SqlToken &tok(int k) const { return tokens_[sig_[k]]; }
    int size() const { return int(sig_.size()); }
    bool symbol(int k, const char *s) const { return k >= 0 && k < size() && tok(k).isSymbol(s); }
    bool word(int k, const char *w) const { return k >= 0 && k < size() && tok(k).isWord(w); }
    bool isArithmetic(int k) const;
    bool isComparison(int k) const;

    bool index();
    int columnRefEnd(int k) const;
    int moneyOperandEnd(int k) const;
    QString operandName(int s, int e) const;
    int scanForward(int from) const;
    int scanBackward(int from) const;
    int clauseOf(int k) const;
    bool containsSelect(int a, int b) const;
    Partner classify(int a, int b) const;

    void placeInserts();
    void assign(int a, int b);
    void place(int s, int e);
    void compare(int s, int e, int a, int b);
    bool scalable(Partner partner) const;
    void scale(int a, int b, bool whole);
    void toAmount(int s, int e);
    bool bareSelectItem(int s, int e);
    void refuse(const QString &message);

    QList<SqlToken> &tokens_;
    const MoneyColumns &columns_;
    const bool edit_;
    QList<int> sig_;     // significant tokens
    QList<int> depth_;   // parenthesis depth of each
    QList<int> match_;   // the other parenthesis, or -1
    QList<int> outer_;   // innermost enclosing "(", or -1
    QList<int> ordinal_; // number of a bound value, or -1
    QList<bool> done_;
    // Text added around each significant token at the end. wrapOpen_ and wrapClose_ are outermost
    // (the CAST around an assigned expression), and open_ and close_ sit inside them (the amount
    // division).
    QList<QString> open_, close_, wrapOpen_, wrapClose_;
    // The first SELECT at depth zero. Only its result columns are reported in results.
    int mainSelect_ = -1;
    MoneyPlacement result_;
};

bool Placer::isArithmetic(int k) const
{
    if (k < 0 || k >= size())
        return false;
    for (const char *s : {"+", "-", "*", "/", "%", "||"}) {
        if (tok(k).isSymbol(s))
            return true;
    }
    return false;
}

bool Placer::isComparison(int k) const
{
    if (k < 0 || k >= size())
        return false;
    for (const char *s : {"=", "<>", "!=", "<", ">", "<=", ">="}) {
        if (tok(k).isSymbol(s))
            return true;
    }
    return false;
}

// Returns false when the parentheses do not balance. run then returns an empty placement with no
// error and no edits.
bool Placer::index()
{
    QList<int> stack;
    int params = 0;
    for (int i = 0; i < tokens_.size(); ++i) {
        const SqlToken &t = tokens_[i];
        // Tokens of any kind whose text is only whitespace are skipped as well, so the tokens on
        // either side of them count as neighbours.
        if (t.kind == SqlTokenKind::Space || t.kind == SqlTokenKind::Comment || t.text.trimmed().isEmpty())
            continue;
        const int k = int(sig_.size());
        sig_ << i;
        match_ << -1;
        // Only "?" and ":name" parameters are numbered, in the order they appear. A "$n" parameter
        // gets -1, and scale refuses it beside a money column.
        ordinal_ << (t.kind == SqlTokenKind::Parameter && !t.text.startsWith(QLatin1Char('$')) ? params++ : -1);
        if (t.isSymbol(")")) {
            if (stack.isEmpty())
                return false;
            match_[k] = stack.last();
            match_[stack.last()] = k;
            stack.removeLast();
        }
        // Depth and outer are recorded after a ")" is popped and before a "(" is pushed. So both
        // parentheses of a pair sit at the depth around them, and both have the enclosing "(" as
        // their outer.
        depth_ << int(stack.size());
        outer_ << (stack.isEmpty() ? -1 : stack.last());
        if (t.isSymbol("("))
            stack << k;
        if (mainSelect_ < 0 && stack.isEmpty() && t.isWord("SELECT"))
            mainSelect_ = k;
    }
    done_.fill(false, sig_.size());
    for (QList<QString> *edits : {&open_, &close_, &wrapOpen_, &wrapClose_})
        edits->resize(sig_.size());
    return stack.isEmpty();
}

// The end of a column reference (name or qualifier.name) at k, or -1.
int Placer::columnRefEnd(int k) const
{
    // A name followed by "(" is a function call, one after "." is the tail of a qualified name
    // already read, and one after AS is an alias, so none of them starts a reference. At t in
    // "t.price" the answer is the index of price.
    if (k >= size() || !IsName(tok(k)) || symbol(k + 1, "(") || symbol(k - 1, ".") || word(k - 1, "AS"))
        return -1;
    if (symbol(k + 1, "."))
        return k + 2 < size() && IsName(tok(k + 2)) && !symbol(k + 3, "(") ? k + 2 : -1;
    return k;
}

// The end of a money operand at k: a money column, or SUM/MIN/MAX/TOTAL of
// one; -1 for none.
int Placer::moneyOperandEnd(int k) const
{
    if (k + 1 < size() &&
        WordIn(tok(k),
               {QStringLiteral("sum"), QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("total")}) &&
        symbol(k + 1, "(")) {
        // The aggregate counts only when its argument is a single column reference that ends right
        // before the ")". SUM(t.amount) qualifies; SUM(amount * 2) and SUM(MAX(amount)) do not.
        const int close = match_[k + 1];
        const int inner = moneyOperandEnd(k + 2);
        return inner >= 0 && inner + 1 == close && columnRefEnd(k + 2) == inner ? close : -1;
    }
    const int end = columnRefEnd(k);
    // Only the folded last part of the reference is checked, so the qualifier does not matter.
    return end >= 0 && columns_.money.contains(NameOf(tok(end))) ? end : -1;
}

QString Placer::operandName(int s, int e) const
{
    // For an aggregate the name comes from the token before ")", so SUM(price) is reported as
    // price.
    return NameOf(tok(tok(e).isSymbol(")") ? e - 1 : e));
}

// The last token of an operand that starts at `from`, up to a word or
// symbol that ends it at its level.
int Placer::scanForward(int from) const
{
    int k = from;
    while (k < size()) {
        if (symbol(k, "(")) {
            // A parenthesized group is stepped over whole, so commas and comparisons inside it do
            // not end the operand. When the token at `from` already stops the scan, from - 1 is
            // returned, and classify reads that as Empty.
            k = match_[k] + 1;
            continue;
        }
        if (symbol(k, ")") || symbol(k, ",") || symbol(k, ";") || isComparison(k) || WordIn(tok(k), StopWords()))
            break;
        ++k;
    }
    return k - 1;
}

int Placer::scanBackward(int from) const
{
    int k = from;
    while (k >= 0) {
        if (symbol(k, ")")) {
            k = match_[k] - 1;
            continue;
        }
        // Clause words also stop the scan, so in "WHERE 5 < price" only "5" is taken as the
        // partner.
        if (symbol(k, "(") || symbol(k, ",") || isComparison(k) || WordIn(tok(k), StopWords()) ||
            WordIn(tok(k), ClauseWords()))
            break;
        --k;
    }
    return k + 1;
}

// The clause word at k's level before k (SELECT, WHERE, SET, BY, ...), or -1.
int Placer::clauseOf(int k) const
{
    for (int j = k - 1; j >= 0; --j) {
        if (symbol(j, ")")) {
            // The jump lands on the matching "(" and the loop's decrement moves past it. Reaching
            // an unmatched "(" means k is inside a group that has no clause word at its level.
            j = match_[j];
            continue;
        }
        if (symbol(j, "("))
            return -1;
        if (WordIn(tok(j), ClauseWords()))
            return j;
    }
    return -1;
}

bool Placer::containsSelect(int a, int b) const
{
    for (int k = a; k <= b; ++k) {
        if (word(k, "SELECT"))
            return true;
    }
    return false;
}

Placer::Partner Placer::classify(int a, int b) const
{
    if (a > b)
        return Partner::Empty;
    if (containsSelect(a, b))
        return Partner::Select;
    // A leading sign belongs to the number, so "-5" is a Number. scale later rewrites only the
    // digits, and the sign stays in front.
    const int first = (symbol(a, "-") || symbol(a, "+")) && a < b ? a + 1 : a;
    if (first == b && tok(b).kind == SqlTokenKind::Number)
        return Partner::Number;
    if (a == b && tok(a).kind == SqlTokenKind::String)
        return Partner::String;
    if (a == b && tok(a).kind == SqlTokenKind::Parameter)
        return Partner::Param;
    if (a == b && word(a, "NULL"))
        return Partner::Null;
    // When both sides are money operands, neither assign nor compare changes anything, so both
    // stay in storage form and still compare correctly.
    if (moneyOperandEnd(a) == b)
        return Partner::Money;
    return Partner::Expression;
}

bool Placer::scalable(Partner partner) const
{
    return partner == Partner::Number || partner == Partner::String || partner == Partner::Param ||
           partner == Partner::Null;
}

void Placer::refuse(const QString &message)
{
    // Only the first message is kept, so the error names the earliest problem found.
    if (result_.error.isEmpty())
        result_.error = message;
}

// Puts a literal or bound value [a, b] into storage form.
void Placer::scale(int a, int b, bool whole)
{
    if (a > b)
        return;
    const SqlToken &t = tok(b);
    if (t.kind == SqlTokenKind::Parameter) {
        if (ordinal_[b] < 0)
            refuse(QStringLiteral("parameter %1 beside a money column cannot be converted; use ?").arg(t.text));
        else
            result_.params << ordinal_[b];
        return;
    }
    if (t.kind == SqlTokenKind::String) {
        // The quoted text is parsed as an amount, and the string token is replaced by a bare
        // integer of units.
        const std::optional<Money> money = Money::fromString(t.unquoted());
        if (!money)
            return refuse(QStringLiteral("%1 is no amount of money").arg(t.text));
        if (edit_)
            tokens_[sig_[b]].text = QString::number(money->units());
        return;
    }
    if (t.kind != SqlTokenKind::Number)
        return;
    // whole is set only for assignments, where more than four decimal places is refused. In a
    // comparison the extra places stay as a fraction, so "price < 0.00005" compares with 0.5
    // units.
    const std::optional<QString> units = ScaleNumber(t.text, whole);
    if (!units) {
        refuse(whole ? QStringLiteral("amount %1 has more than four decimal places").arg(t.text)
                     : QStringLiteral("number %1 cannot be compared with a money column").arg(t.text));
        return;
    }
    if (edit_)
        tokens_[sig_[b]].text = *units;
}

void Placer::toAmount(int s, int e)
{
    // Walks outward through the enclosing parentheses. A "(" directly after a word not in
    // NonFunctionWords is a function call, and any such function not in AmountFunctions refuses
    // the statement. abs(price - 1) passes; length(price) is refused.
    for (int p = outer_[s]; p >= 0; p = outer_[p]) {
        if (p == 0 || tok(p - 1).kind != SqlTokenKind::Word || WordIn(tok(p - 1), NonFunctionWords()))
            continue;
        if (!WordIn(tok(p - 1), AmountFunctions())) {
            refuse(QStringLiteral("money column %1 as an argument of %2() cannot be converted")
                       .arg(operandName(s, e), tok(p - 1).text));
            return;
        }
    }
    // The column itself becomes "(price / 10000.0)".
    open_[s] += QLatin1Char('(');
    close_[e] += kToAmount;
}

// A value assigned to a money column.
void Placer::assign(int a, int b)
{
    const Partner value = classify(a, b);
    if (value == Partner::Select)
        return refuse(QStringLiteral("a sub-select assigned to a money column cannot be converted"));
    // Null and Money partners fall through unchanged.
    if (value == Partner::Number || value == Partner::String || value == Partner::Param)
        return scale(a, b, true);
    // DEFAULT keeps the column default. Any other expression is computed in amounts and scaled
    // back to whole units: "SET price = cost * 1.1" becomes CAST(round(((cost / 10000.0) * 1.1) *
    // 10000) AS INTEGER), where cost is turned into an amount by its own place call.
    if (value == Partner::Expression && !word(a, "DEFAULT")) {
        wrapOpen_[a] += QStringLiteral("CAST(round((");
        wrapClose_[b] += QStringLiteral(") * 10000) AS INTEGER)");
    }
}

void Placer::compare(int s, int e, int a, int b)
{
    const Partner partner = classify(a, b);
    if (partner == Partner::Select)
        return refuse(
            QStringLiteral("money column %1 compared with a sub-select cannot be converted").arg(operandName(s, e)));
    // Nothing found beside it (CASE ... END): an expression as well.
    if (partner == Partner::Expression || partner == Partner::Empty)
        return toAmount(s, e);
    // A Null partner passes through scale unchanged.
    scale(a, b, false);
}

// A money operand alone in the select list keeps its storage form, which
// the result column is read in.
bool Placer::bareSelectItem(int s, int e)
{
    const int clause = clauseOf(s);
    // Only an operand that stands directly in a SELECT list qualifies.
    if (clause < 0 || !word(clause, "SELECT"))
        return false;
    // The operand must start a select item.
    if (!(s - 1 == clause || symbol(s - 1, ",") || word(s - 1, "DISTINCT") || word(s - 1, "ALL")))
        return false;
    // The item ends here, or an alias follows.
    const int next = e + 1;
    // A following name that is not a stop word is read as an alias.
    if (!(next == size() || symbol(next, ",") || symbol(next, ")") || symbol(next, ";") || word(next, "FROM") ||
          word(next, "AS") || (IsName(tok(next)) && !WordIn(tok(next), StopWords()))))
        return false;
    if (clause != mainSelect_) {
        // A sub-select that gives rows (FROM, IN, EXISTS, a common table
        // expression) keeps the storage form under the column's name; one
        // that gives a value inside an expression would mix the two forms.
        const int open = outer_[clause];
        // open < 0 means a SELECT at depth zero that is not the main one, as after UNION. The last
        // case is a sub-select in a FROM list after a comma, as in FROM a, (SELECT ...).
        const bool rows = open < 0 || word(open - 1, "FROM") || word(open - 1, "JOIN") || word(open - 1, "IN") ||
                          word(open - 1, "EXISTS") || word(open - 1, "AS") ||
                          (symbol(open - 1, ",") && word(clauseOf(open), "FROM"));
        if (!rows)
            refuse(QStringLiteral("money column %1 read by a sub-select inside an expression cannot be converted")
                       .arg(operandName(s, e)));
        return true;
    }
    // Result columns are counted from zero by commas at the list's level, stepping over groups:
    // "SELECT id, price FROM t" records 1 -> price.
    int column = 0;
    for (int k = clause + 1; k < s; ++k) {
        if (symbol(k, "(")) {
            k = match_[k];
        } else if (symbol(k, ",")) {
            ++column;
        } else if (symbol(k, "*") && (k == clause + 1 || symbol(k - 1, ",") || symbol(k - 1, "."))) {
            // Behind a star the result column is not known here.
            if (tok(e).isSymbol(")"))
                refuse(QStringLiteral("an aggregate of money column %1 behind * cannot be read as an amount")
                           .arg(operandName(s, e)));
            return true;
        }
    }
    result_.results.insert(column, operandName(s, e));
    return true;
}

void Placer::place(int s, int e)
{
    const QString name = operandName(s, e);
    // An ambiguous name is refused before anything else is tried.
    if (columns_.ambiguous.contains(name))
        return refuse(QStringLiteral("column %1 is money in one table and not in another").arg(name));
    // An arithmetic neighbour makes the column read as an amount: "price * 2" becomes "(price /
    // 10000.0) * 2".
    if (isArithmetic(s - 1) || isArithmetic(e + 1))
        return toAmount(s, e);
    const int clause = clauseOf(s);
    // This is an assignment only when the column starts an item of a SET clause. Otherwise "=" is
    // handled as a comparison.
    if (symbol(e + 1, "=") && clause >= 0 && word(clause, "SET") && (s - 1 == clause || symbol(s - 1, ",")))
        return assign(e + 2, scanForward(e + 2));
    if (isComparison(e + 1))
        return compare(s, e, e + 2, scanForward(e + 2));
    // The partner on the left is scanned backward from the token before the operator.
    if (isComparison(s - 1))
        return compare(s, e, scanBackward(s - 2), s - 2);
    // NOT BETWEEN is handled the same way as BETWEEN.
    const int next = word(e + 1, "NOT") ? e + 2 : e + 1;
    if (word(next, "BETWEEN")) {
        const int firstEnd = scanForward(next + 1);
        if (!word(firstEnd + 1, "AND"))
            return toAmount(s, e);
        const int secondEnd = scanForward(firstEnd + 2);
        const Partner low = classify(next + 1, firstEnd);
        const Partner high = classify(firstEnd + 2, secondEnd);
        if (low == Partner::Select || high == Partner::Select)
            return refuse(QStringLiteral("money column %1 compared with a sub-select cannot be converted").arg(name));
        // When either bound is not a literal, bound value or NULL, the column reads as an amount
        // and both bounds are left as written.
        if (!scalable(low) || !scalable(high))
            return toAmount(s, e);
        scale(next + 1, firstEnd, false);
        scale(firstEnd + 2, secondEnd, false);
        return;
    }
    if (word(next, "IN") && symbol(next + 1, "(")) {
        const int close = match_[next + 1];
        if (containsSelect(next + 2, close - 1))
            return refuse(QStringLiteral("money column %1 compared with a sub-select cannot be converted").arg(name));
        QList<std::pair<int, int>> items;
        // Each item runs from k to its scanForward end. The next item starts two places later,
        // past the comma.
        for (int k = next + 2; k < close; k = scanForward(k) + 2)
            items << std::pair(k, scanForward(k));
        for (const auto &[a, b] : items) {
            // One item that cannot be scaled leaves the whole list as written and makes the column
            // read as an amount instead.
            if (!scalable(classify(a, b)))
                return toAmount(s, e);
        }
        for (const auto &[a, b] : items)
            scale(a, b, false);
        return;
    }
    // IS NULL and IS NOT NULL need no conversion.
    if (word(e + 1, "IS"))
        return;
    if (bareSelectItem(s, e))
        return;
    // An operand that starts an item of ORDER BY or GROUP BY keeps its storage form, since the
    // order is the same in either form.
    if (clause >= 0 && word(clause, "BY") && (s - 1 == clause || symbol(s - 1, ",")))
        return;
    toAmount(s, e);
}

// INSERT INTO table (columns) VALUES (...), ... or SELECT ...: the values at
// the places of money columns are assigned to them.
void Placer::placeInserts()
{
    for (int k = 0; k + 2 < size(); ++k) {
        if (!word(k, "INTO") || !IsName(tok(k + 1)))
            continue;
        // For "schema.table" the name after the dot is looked up.
        const int nameAt = symbol(k + 2, ".") ? k + 3 : k + 1;
        const QSet<QString> money = columns_.byTable.value(NameOf(tok(nameAt)));
        const int list = nameAt + 1;
        // Without a column list the values cannot be matched to money columns, so VALUES into a
        // table that has any is refused.
        if (!symbol(list, "(")) {
            if (!money.isEmpty() && word(list, "VALUES"))
                refuse(QStringLiteral("INSERT into a table with money columns needs a column list"));
            continue;
        }
        const int listEnd = match_[list];
        QList<bool> isMoney;
        for (int c = list + 1; c < listEnd; ++c) {
            // The listed names are marked done so that the main loop does not place them as
            // operands again.
            done_[c] = true;
            if (IsName(tok(c)))
                isMoney << money.contains(NameOf(tok(c)));
        }
        // The items of a list [from, to], each up to its alias.
        const auto assignItems = [&](int from, int to) {
            int column = 0;
            int start = from;
            for (int k = from; k <= to + 1; ++k) {
                if (k <= to && symbol(k, "(")) {
                    k = match_[k];
                } else if (k == to + 1 || symbol(k, ",")) {
                    // isMoney.value answers false past its end, so extra items are left alone.
                    if (isMoney.value(column++))
                        assign(start, std::min(scanForward(start), k - 1));
                    start = k + 1;
                }
            }
        };
        if (word(listEnd + 1, "VALUES")) {
            // Each row of a multi-row VALUES is handled, as long as the next row follows a comma.
            for (int row = listEnd + 2; symbol(row, "("); row = match_[row] + 2) {
                assignItems(row + 1, match_[row] - 1);
                if (!symbol(match_[row] + 1, ","))
                    break;
            }
        } else if (word(listEnd + 1, "SELECT")) {
            int end = listEnd + 2;
            // The SELECT list runs up to the FROM at the SELECT's own depth, or to the end of the
            // statement.
            while (end < size() && depth_[end] >= depth_[listEnd + 1] &&
                   !(depth_[end] == depth_[listEnd + 1] && word(end, "FROM")))
                ++end;
            assignItems(listEnd + 2, end - 1);
        }
    }
}

MoneyPlacement Placer::run()
{
    if (!index())
        return result_;
    placeInserts();
    for (int k = 0; k < size(); ++k) {
        if (done_[k])
            continue;
        const int end = moneyOperandEnd(k);
        if (end < 0)
            continue;
        for (int j = k; j <= end; ++j)
            done_[j] = true;
        place(k, end);
        // Skipping to end keeps the tokens inside SUM(...) from being placed a second time.
        k = end;
    }
    // Without edit the tokens stay and any message is dropped. With edit and a refusal the tokens
    // also stay, and the error is returned.
    if (!edit_ || !result_.error.isEmpty()) {
        result_.error = edit_ ? result_.error : QString();
        return result_;
    }
    for (int k = 0; k < size(); ++k) {
        QString &text = tokens_[sig_[k]].text;
        // The order puts the CAST outside the amount division of the same token.
        text = wrapOpen_[k] + open_[k] + text + close_[k] + wrapClose_[k];
    }
    return result_;
}

} // namespace

MoneyPlacement PlaceMoney(QList<SqlToken> &tokens, const MoneyColumns &columns, bool edit)
{
    // With no money columns the tokens stay unchanged and the placement is empty.
    if (columns.money.isEmpty())
        return MoneyPlacement();
    return Placer(tokens, columns, edit).run();
}
