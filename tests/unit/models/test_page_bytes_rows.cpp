// The rows of test_page_bytes, kept apart from the test class: moc misreads JSON in raw
// string literals and then misses the class.

#include "test_page_bytes_rows.h"

namespace {

// Splices the text into the list as it stands, with no escaping or parsing. A row can therefore
// pass several messages joined by commas, and malformed text reaches the readers intact.
QByteArray pageOf(const QByteArray &message)
{
    return "{\"messages\":[" + message + "],\"has_more\":true}";
}

// A message with every piece a message can hold.
const QByteArray kFullMessage = R"({
  "id": 10420, "chat_room_id": 3, "user_id": 12, "type": "normal",
  "body": "see \"plan\" \\ path\/to \u00e9\u3042 \ud83d\ude00 tab\there\nnext",
  "user": {"id": 12, "name": "佐藤 花子", "avatar_url": "https:\/\/files.example.test\/a.png",
           "is_bot": false},
  "attachments": [{"id": 5, "original_name": "plan.pdf", "mime_type": "application/pdf",
                   "size_bytes": "2048", "path": "rooms/3/plan.pdf"},
                  {"id": 6.0, "original_name": "x.png", "mime_type": null, "size_bytes": 1e3}],
  "mentions": [7, "12", {"mentioned_user_id": 31}, {"other": 1}, -4, "x", null, 2.9],
  "reaction_summary": [{"emoji": "👍", "count": 3, "user_ids": [7, 12, 44]}, "odd"],
  "quoted_message": {"body": "earlier", "user": {"name": "田中", "is_bot": "yes"}},
  "poll": {"id": 9, "question": "Lunch?", "options": ["soba", 2, 2.5, true, null, [1], {"a": 1}],
           "multiple": 1, "closes_at": "2026-12-15T03:00:00+09:00",
           "tally": {"0": {"count": 2, "user_ids": [7, "12"]}, "01": {"count": 1},
                     "1": {"count": 5}, "x": {"count": 9}}},
  "link_previews": [{"url": "https:\/\/a.test", "title": "A", "site_name": "a"},
                    {"url": "", "title": "no url"}, {"url": "https:\/\/b.test"}],
  "edited_at": "2026-12-14T00:31:00.123456Z", "pinned_at": "2026-12-14T09:31:00+09:00",
  "pinned_by": "7", "created_at": "2026-12-14T00:30:00.000000Z",
  "updated_at": "2026-12-14T00:30:00Z", "extra": {"nested": [1, 2, {"deep": null}]}
})";

} // namespace

// Rows carry no expected result: sameAsDecoded reads each text through QJsonDocument and straight
// from the bytes, then compares the error text and the messages. A row's name becomes its test row
// name, so it should say which case it covers.
QList<PageRow> sameAsDecodedRows()
{
    QList<PageRow> rows;
    rows.append({"every optional piece", pageOf(kFullMessage)});
    rows.append({"nulls everywhere",
                 pageOf(R"({"id":null,"chat_room_id":null,"user_id":null,"type":null,"user":null,
                "body":null,"attachments":null,"mentions":null,"reaction_summary":null,
                "quoted_message":null,"poll":null,"link_previews":null,"edited_at":null,
                "pinned_at":null,"pinned_by":null,"created_at":null,"updated_at":null})")});
    // One message without members, unlike the next row, where the page itself has no members and
    // so no message list.
    rows.append({"empty message", pageOf("{}")});
    rows.append({"empty page", QByteArray("{}")});
    rows.append({"messages not a list", QByteArray(R"({"messages":{"id":1}})")});
    rows.append({"elements that are not maps",
                 QByteArray(R"({"messages":[1,"x",null,[],{"id":2}],"has_more":"yes"})")});
    rows.append({"has_more forms", QByteArray(R"({"messages":[],"has_more":0.5})")});
    rows.append({"white space everywhere",
                 QByteArray(" \r\n\t{ \"messages\" : [ { \"id\" : 1 , \"body\" : \"x\" } ] ,"
                            " \"has_more\" : false } \n")});
    // 9007199254740993 is 2^53 + 1, which a double would round to an even neighbour, so it shows
    // whether integers stay exact. 9223372036854775807 is the largest signed 64-bit value and the
    // number ending in 808 is one past it. The quoted forms test ids sent as text.
    rows.append({"numbers as ids", pageOf(R"({"id":9007199254740993},{"id":9223372036854775807},
                {"id":-9223372036854775808},{"id":9223372036854775808},{"id":1e19},
                {"id":42.0},{"id":3.9},{"id":-3.9},{"id":-0},{"id":-0.0},{"id":4.2e1},
                {"id":1E2},{"id":12.5e-1},{"id":" 77 "},{"id":"+5"},{"id":"1e3"},
                {"id":123456789012345678901234567890},{"id":1e-300},{"id":true})")});
    rows.append({"pinned_by kept as read",
                 pageOf(R"({"pinned_by":0},{"pinned_by":"x"},{"pinned_by":-2.5})")});
    // Covers four fraction digits, an empty text, a day that does not exist, a time without a
    // zone, a number, a bare date and hour 24.
    rows.append({"date-times", pageOf(R"({"created_at":"2026-12-14T00:30:00.9999Z","edited_at":"",
                "pinned_at":"2026-02-30T00:00:00Z","updated_at":"2026-12-14T09:30:00"},
                {"created_at":5,"edited_at":"2026-12-14","updated_at":"2026-12-14T24:00:00Z"})")});
    rows.append(
        {"escapes",
         pageOf(
             R"({"body":"\"\\\/\b\f\n\r\t\u0000\u001f\u00FF\uFFFF\u20AC\uD834\uDD1E\udbff\udfff"})")});
    // Once decoded the names are body, id and type, so members have to be matched after
    // unescaping, not by their raw bytes.
    rows.append({"escaped member names",
                 pageOf(R"({"\u0062ody":"named by escapes","\u0069d":3,"ty\u0070e":"system"})")});
    // The id comes last, so it is reached only if each unknown value before it is skipped to its
    // exact end.
    rows.append({"unknown members of every kind",
                 pageOf(R"({"x":{"y":[{"z":[]}]},"n":-1.5e-7,"t":true,"f":false,"s":"\u00e9",
                "id":1})")});
    rows.append({"later member of the same name wins",
                 pageOf(R"({"body":1,"body":"fine","user":{"name":"a"},"user":null,
                "type":"system","type":"normal","id":1,"id":"2"})")});
    // The number as type sits in the list that is replaced. A byte reader that gave up there would
    // report an error where the decoded map holds only the second list. The next row swaps the two
    // lists.
    rows.append({"repeated messages: the last list counts",
                 QByteArray(R"({"messages":[{"type":1}],"messages":[{"id":5}]})")});
    rows.append({"repeated messages: a wrong last list fails",
                 QByteArray(R"({"messages":[{"id":5}],"messages":[{"type":1}]})")});
    rows.append({"wrong type", pageOf(R"({"type":5})")});
    rows.append({"wrong body", pageOf(R"({"body":["x"]})")});
    rows.append({"wrong author name", pageOf(R"({"user":{"name":5}})")});
    rows.append({"wrong avatar", pageOf(R"({"user":{"avatar_url":{}}})")});
    rows.append({"wrong attachment name", pageOf(R"({"attachments":[{"original_name":1}]})")});
    rows.append({"wrong attachment path", pageOf(R"({"attachments":[{"id":1},{"path":false}]})")});
    rows.append({"wrong emoji", pageOf(R"({"reaction_summary":[{"emoji":null},
                {"emoji":2}]})")});
    rows.append({"wrong quote", pageOf(R"({"quoted_message":{"body":true}})")});
    rows.append({"wrong poll question", pageOf(R"({"poll":{"question":[]}})")});
    rows.append({"wrong preview", pageOf(R"({"link_previews":[{"url":"u","image":1}]})")});
    // Four members are odd, and the error texts must agree. Throwing at the first one met in the
    // text would pick the preview's url, so the choice has to follow the order in which fields are
    // read, not written.
    rows.append({"first odd field in field order, not text order",
                 pageOf(R"({"link_previews":[{"url":1}],"body":2,"user":{"name":3},"type":4})")});
    rows.append({"first odd field of a record",
                 pageOf(R"({"attachments":[{"path":1,"mime_type":2,"original_name":3}]})")});
    rows.append({"first odd message of a page",
                 QByteArray(R"({"messages":[{"id":1},{"body":1},{"type":2}],"has_more":[]})")});
    // The full message is read before the odd one fails. A failure gives an empty page in the
    // comparison, so the good message must not come back as a partial result.
    rows.append({"odd field after good messages",
                 pageOf(QByteArray(kFullMessage) + "," + QByteArray(R"({"body":{}})"))});
    // Valid JSON that is not a map: both sides must answer "not a map" rather than an error text.
    rows.append({"a list", QByteArray("[]")});
    rows.append({"a text", QByteArray(R"("x")")});
    rows.append({"a number", QByteArray("5")});
    rows.append({"null", QByteArray("null")});
    // Inside the brackets added for decoding this becomes an empty list, whose size of 0 also
    // counts as "not a map".
    rows.append({"empty", QByteArray()});
    rows.append({"only white space", QByteArray(" \n")});
    // The bracket added for decoding closes the messages list here, but the page's map stays open,
    // so the text is still refused.
    rows.append({"cut short", QByteArray(R"({"messages":[{"id":1})")});
    rows.append({"garbage after the page", QByteArray(R"({"messages":[]}])")});
    rows.append({"two pages", QByteArray("{}{}")});
    rows.append({"bad \\u escape", pageOf(R"({"body":"\u12G4"})")});
    rows.append({"short \\u escape", pageOf(R"({"body":"\u12"})")});
    rows.append({"invalid UTF-8", pageOf("{\"body\":\"\xC3\x28\"}")});
    // C0 AF is a two-byte spelling of "/" (2F), which UTF-8 allows only as one byte. E0 80 AF
    // below is the three-byte spelling of the same character.
    rows.append({"overlong UTF-8", pageOf("{\"body\":\"\xC0\xAF\"}")});
    // These bytes would decode to U+D800, a surrogate, which UTF-8 may not encode.
    rows.append({"UTF-8 surrogate", pageOf("{\"body\":\"\xED\xA0\x80\"}")});
    rows.append({"overlong three bytes", pageOf("{\"body\":\"\xE0\x80\xAF\"}")});
    rows.append({"three bytes, bad last byte", pageOf("{\"body\":\"\xE3\x81\x28\"}")});
    // The closing quote stands where the third byte belongs. A reader that took three bytes unseen
    // would swallow it; in the next row it would run past the end of the text.
    rows.append({"three bytes cut by the quote", pageOf("{\"body\":\"\xE3\x81\"}")});
    rows.append({"three bytes cut by the end", QByteArray("{\"messages\":[{\"body\":\"\xE3\x81")});
    // The decoding side puts a bracket in front, so the mark is not at the start of what
    // QJsonDocument sees.
    rows.append({"byte order mark", QByteArray("\xEF\xBB\xBF{}")});
    rows.append({"trailing comma in a map", pageOf(R"({"id":1,})")});
    rows.append({"trailing comma in a list", QByteArray(R"({"messages":[{},]})")});
    rows.append({"missing colon", pageOf(R"({"id" 1})")});
    rows.append({"missing comma", pageOf(R"({"id":1 "body":"x"})")});
    rows.append({"name not a text", pageOf(R"({id:1})")});
    rows.append({"bad literal", pageOf(R"({"body":nul})")});
    rows.append({"capital literal", pageOf(R"({"body":True})")});
    rows.append({"leading zero", pageOf(R"({"id":01})")});
    rows.append({"plus sign", pageOf(R"({"id":+1})")});
    rows.append({"bare minus", pageOf(R"({"id":-})")});
    rows.append({"exponent without digits", pageOf(R"({"id":1e})")});
    // Beyond the largest double, about 1.8e308; the next row is nearer to zero than the smallest,
    // about 4.9e-324.
    rows.append({"number out of range", pageOf(R"({"id":1e400})")});
    rows.append({"number too small", pageOf(R"({"id":-1e-400})")});
    rows.append({"unterminated text", QByteArray(R"({"messages":[{"body":"abc)")});
    return rows;
}

// A row belongs here only if QJsonDocument accepts the text and JsonReader throws JsonSyntaxError
// on it; decoderOnlyTextLoadsAsBefore checks both before comparing the two results.
QList<PageRow> strictOnlyRows()
{
    QList<PageRow> rows;
    rows.append({"unknown escape", pageOf(R"({"body":"\q"})")});
    rows.append({"lone high surrogate", pageOf(R"({"body":"\ud83d"})")});
    rows.append({"high surrogate and a letter", pageOf(R"({"body":"\ud83dx"})")});
    rows.append({"two high surrogates", pageOf(R"({"body":"\ud83d\ud83d"})")});
    rows.append({"lone low surrogate", pageOf(R"({"body":"\ude00"})")});
    // An ordinary literal, so the text holds a real line break. In a raw literal \n would stay a
    // backslash and a letter, which is a valid escape.
    rows.append({"raw line break in a text", pageOf("{\"body\":\"a\nb\"}")});
    rows.append({"raw tab in a text", pageOf("{\"body\":\"a\tb\"}")});
    rows.append({"point without a fraction", pageOf(R"({"id":1.})")});
    rows.append({"fraction without an integer", pageOf(R"({"id":.5})")});
    return rows;
}
