/*
 * Parses the manifest language into a flat list of jobs and fills placeholders. LoadManifest reads
 * the file and hands ParseManifest a loader for the tables beside it; ParseManifest goes line by
 * line, keeping the current table and the styles seen so far, so both must stand above the lines
 * that use them. An image line expands into one or more jobs, and AddJob resolves the values, then
 * the size, then the path. Substitute works in two ways: without a loader it inserts raw text
 * while jobs are built, with one it escapes values for a template.
 */
#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace imagetool
{
namespace
{

constexpr const char* KEY_PLACEHOLDER = "{key}";
constexpr const char* FRAME_PLACEHOLDER = "{frame}";
// A longer movie than this is a typing error, not a wish.
constexpr int MAX_FRAMES = 2000;
constexpr int MAX_SIDE = 4096;

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + message);
}

struct Table
{
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

Table ParseTable(const std::string& text, const std::string& name)
{
    Table table;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::vector<std::string> tokens = Tokenize(line);
        // A quoted "" gives an empty first token, whose [0] reads as the null character, so the
        // test holds for it too.
        if (tokens.empty() || tokens[0][0] == '#')
            continue;
        if (table.columns.empty())
        {
            table.columns = tokens;
            continue;
        }
        // ParseManifest indexes rows by column number and relies on this equal length.
        if (tokens.size() != table.columns.size())
            Fail(number, name + ": " + std::to_string(tokens.size()) + " columns, the header has " +
                             std::to_string(table.columns.size()));
        table.rows.push_back(tokens);
    }
    // Also catches a table without a header line.
    if (table.columns.empty() || table.columns[0] != "key")
        throw std::runtime_error(name + ": the first column must be \"key\"");
    return table;
}

std::string FrameNumber(int frame)
{
    char text[8];
    // Three digits are a minimum: frame 7 gives "007", frame 1234 gives "1234".
    std::snprintf(text, sizeof text, "%03d", frame);
    return text;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Expands "{name}" inside the values themselves, so that a line can compose a value from the
// columns of a row; one pass, in name order.
void ResolveValues(Values& values)
{
    // Results are stored during the pass, and inserted text is not scanned again. With a=1, b={a}
    // and c={b}, c ends as 1; with a={b}, b={c} and c=1, a ends as the text "{c}".
    for (auto& [name, value] : values)
        if (value.find('{') != std::string::npos)
            value = Substitute(value, values, nullptr);
}

Values ParseValues(const std::vector<std::string>& tokens, size_t first, int line)
{
    Values values;
    for (size_t i = first; i < tokens.size(); ++i)
    {
        const size_t equals = tokens[i].find('=');
        if (equals == std::string::npos || equals == 0)
            Fail(line, "expected name=value, got \"" + tokens[i] + "\"");
        // Splits at the first '=', so a=b=c gives a the value "b=c". A repeated name keeps its
        // last value.
        values[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
    }
    return values;
}

// Resolves the job's values and its size (which may come from a table row, "{w}x70").
void AddJob(Manifest& manifest, ImageJob job)
{
    try
    {
        ResolveValues(job.values);
    }
    catch (const std::runtime_error& error)
    {
        // Substitute knows no line number, so it is added here.
        Fail(job.line, error.what());
    }
    const std::string& size = job.values["size"];
    // tail catches trailing text: "64x70" reads two items and passes, "64x70px" reads three and
    // fails.
    char tail = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &job.width, &job.height, &tail) != 2 ||
        job.width <= 0 || job.height <= 0 || job.width > MAX_SIDE || job.height > MAX_SIDE)
        Fail(job.line, "bad size \"" + size + "\"");
    // Stored after the values are resolved, so they replace a row's own w and h, while "{w}" in
    // the size still saw the row's. The path comes last and can use both.
    job.values["w"] = std::to_string(job.width);
    job.values["h"] = std::to_string(job.height);
    job.path = Substitute(job.path, job.values, nullptr);
    manifest.jobs.push_back(std::move(job));
}

// "name+number", "name-number", "name*number" or "name/number" over a numeric value.
std::string Evaluate(const std::string& expression, const Values& values)
{
    // The first operator splits the expression, so a name cannot contain one, but the number may
    // carry a sign, as in "w*-1". With w=64, "w-12" gives "52.0000".
    const size_t op = expression.find_first_of("+-*/");
    if (op == std::string::npos || op == 0)
        throw std::runtime_error("bad expression {=" + expression + "}");
    const auto found = values.find(expression.substr(0, op));
    if (found == values.end())
        throw std::runtime_error("no value for {=" + expression + "}");
    const double left = std::atof(found->second.c_str());
    const double right = std::atof(expression.c_str() + op + 1);
    switch (expression[op])
    {
    case '+':
        return Number(left + right);
    case '-':
        return Number(left - right);
    case '*':
        return Number(left * right);
    default:
        // atof reads text that is no number as 0, so such a divisor ends here too.
        if (right == 0)
            throw std::runtime_error("division by zero in {=" + expression + "}");
        return Number(left / right);
    }
}

} // namespace

std::vector<std::string> Tokenize(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    bool inToken = false;
    bool quoted = false;
    for (const char c : line)
    {
        if (c == '"')
        {
            // A quote may open in mid-token: a="b c" becomes the one token a=b c. Marking the
            // token as begun makes "" yield an empty token instead of nothing.
            quoted = !quoted;
            inToken = true;
            continue;
        }
        // '\r' counts as white space so that lines ending in CRLF parse the same.
        if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        {
            if (inToken)
                tokens.push_back(token);
            token.clear();
            inToken = false;
            continue;
        }
        token += c;
        inToken = true;
    }
    if (quoted)
        throw std::runtime_error("unclosed quote in: " + line);
    if (inToken)
        tokens.push_back(token);
    return tokens;
}

std::string Substitute(const std::string& text, const Values& values, const FileLoader& snippet)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size())
    {
        // A '{' starts a placeholder wherever it stands and there is no escape for a literal one,
        // so CSS rules in braces cannot stand in a template's own text.
        const size_t open = text.find('{', at);
        if (open == std::string::npos)
        {
            out.append(text, at, std::string::npos);
            break;
        }
        const size_t close = text.find('}', open);
        if (close == std::string::npos)
            throw std::runtime_error("unclosed placeholder in: " + text.substr(open, 40));
        out.append(text, at, open - at);
        // open + 1 is in range, since a '}' was found after open.
        const bool isSnippet = text[open + 1] == '@';
        // For "{@icon}" at position 0, close is 6 and this takes 4 characters from position 2:
        // "icon".
        const std::string name =
            text.substr(open + 1 + (isSnippet ? 1 : 0), close - open - 1 - (isSnippet ? 1 : 0));
        if (!isSnippet && !name.empty() && name[0] == '=')
        {
            out += Evaluate(name.substr(1), values);
            at = close + 1;
            continue;
        }
        const auto found = values.find(name);
        if (found == values.end())
            throw std::runtime_error("no value for {" + name + "}");
        if (isSnippet)
        {
            if (!snippet)
                throw std::runtime_error("no snippet allowed here: {@" + name + "}");
            // Snippet text is markup and goes in unescaped; the value is the snippet's name, not
            // its content.
            out += snippet(found->second);
        }
        else
        {
            out += snippet ? XmlEscape(found->second) : found->second;
        }
        at = close + 1;
    }
    return out;
}

Manifest ParseManifest(const std::string& text, const FileLoader& tableLoader)
{
    Manifest manifest;
    // Holds the latest table; another table line replaces it for the image lines that follow.
    Table table;
    std::map<std::string, Values> styles;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::vector<std::string> tokens = Tokenize(line);
        if (tokens.empty() || tokens[0][0] == '#')
            continue;
        if (tokens[0] == "style")
        {
            if (tokens.size() < 2)
                Fail(number, "style takes a name and values");
            styles[tokens[1]] = ParseValues(tokens, 2, number);
            continue;
        }
        if (tokens[0] == "archive" || tokens[0] == "table")
        {
            if (tokens.size() != 2)
                Fail(number, tokens[0] + " takes one name");
            if (tokens[0] == "archive")
                manifest.archive = tokens[1];
            else
                table = ParseTable(tableLoader(tokens[1]), tokens[1]);
            continue;
        }
        if (tokens.size() < 3)
            Fail(number, "expected PATH TEMPLATE WxH [name=value]...");
        ImageJob job;
        job.path = tokens[0];
        job.templateName = tokens[1];
        job.line = number;
        job.values = ParseValues(tokens, 3, number);
        const auto style = job.values.find("style");
        if (style != job.values.end())
        {
            std::istringstream names(style->second);
            std::string name;
            while (std::getline(names, name, ','))
            {
                const auto found = styles.find(name);
                if (found == styles.end())
                    Fail(number, "unknown style \"" + name + "\"");
                // insert leaves names already present alone, so the line's own values win over its
                // styles and an earlier style over a later one.
                job.values.insert(found->second.begin(), found->second.end());
            }
        }
        // Set after the styles, so a value named size cannot replace the one in the third column.
        // AddJob reads it from here.
        job.values["size"] = tokens[2];

        if (job.path.find(KEY_PLACEHOLDER) != std::string::npos)
        {
            if (table.rows.empty())
                Fail(number, "{key} without a table");
            for (const std::vector<std::string>& row : table.rows)
            {
                ImageJob copy = job;
                // emplace keeps a value that the line or its styles already gave, so a line can
                // override a column for its images.
                for (size_t c = 0; c < table.columns.size(); ++c)
                    copy.values.emplace(table.columns[c], row[c]);
                AddJob(manifest, std::move(copy));
            }
        }
        else if (job.path.find(FRAME_PLACEHOLDER) != std::string::npos)
        {
            const auto frames = job.values.find("frames");
            // A missing or unreadable count becomes 0 and is refused below. The minimum of 2 also
            // keeps count - 1 from being 0.
            const int count = frames == job.values.end() ? 0 : std::atoi(frames->second.c_str());
            if (count < 2 || count > MAX_FRAMES)
                Fail(number,
                     "{frame} needs frames=N with N from 2 to " + std::to_string(MAX_FRAMES));
            for (int f = 0; f < count; ++f)
            {
                ImageJob copy = job;
                const double t = double(f) / double(count - 1);
                const double edge = 0.2;
                // With 11 frames, t is 0.1, 0.5 and 0.9 at frames 1, 5 and 9, giving a fade of
                // about 0.5, 1 and 0.5.
                const double fade = t < edge ? t / edge : t > 1 - edge ? (1 - t) / edge : 1.0;
                copy.values["frame"] = FrameNumber(f);
                copy.values["t"] = Number(t);
                copy.values["fade"] = Number(fade);
                copy.values["deg"] = Number(t * 360.0);
                AddJob(manifest, std::move(copy));
            }
        }
        else
        {
            AddJob(manifest, std::move(job));
        }
    }
    return manifest;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // For an empty file this sets the stream's failbit, and str() still returns "".
    text << file.rdbuf();
    return text.str();
}

Manifest LoadManifest(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash stays on so that a table name can be appended. A path without one leaves the
    // folder empty, which means the current folder.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    try
    {
        return ParseManifest(ReadFile(path), [&folder](const std::string& name)
                             { return ReadFile(folder + name); });
    }
    catch (const std::runtime_error& error)
    {
        throw std::runtime_error(path + ": " + error.what());
    }
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    // One pass over the input keeps the '&' of an entity just written from being escaped again.
    // Calling this on its own result would escape it, so escape once.
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace imagetool
