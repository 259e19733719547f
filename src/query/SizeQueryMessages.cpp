/*
 * Maps each message ID to its built-in text, lets a language table replace that text, and picks an
 * HTTP query's closing message from the status code and whether a length came. Text always hands
 * the table the built-in text as its fallback; ChooseHttpVerdict needs no table and depends only
 * on its two arguments.
 */
#include "query/SizeQueryMessages.h"

#include <map>

#include "texts/LanguageTable.h"

namespace SizeQueryMessages {

// The map is built once, on the first call, and C++ makes that first build happen once even when
// threads race to it; the returned references stay valid for the whole run.
const std::string& BuiltInText(Id id) {
  static const std::map<Id, std::string> kBuiltIn = {
      {kBadAddress, "Неправильный формат адреса!"},
      {kConnecting, "Установка соединения..."},
      {kConnectionFailed, "Ошибка соединения!"},
      {kConnected, "Соединение установлено. Запрос размера..."},
      {kNotFound, "Файл не найден!"},
      {kNotSupported, "Сервер не поддерживает требуемую функцию!"},
      {kRequestError, "Ошибка запроса!"},
      {kServerError, "Ошибка сервера!"},
      {kUnknownError, "Неизвестная ошибка!"},
      {kUnknownErrorCode, "Неизвестная ошибка! Код: %d."},
      {kAnswerReceived, "Ответ получен."},
      {kSizeQueryError, "Ошибка при запросе размера. Код ошибки: %d"},
      {kAskingAnotherWay, "Размер не сообщён. Запрос другим способом..."},
      {kFolder, "Это папка, а не файл."},
      {kReadingFolder, "Это папка. Подсчёт размеров файлов..."},
      {kFolderTotal, "Папка подсчитана. Файлов: %d."},
      {kFolderTotalWithout, "Папка подсчитана не вся: размер не узнан у %d, они не вошли в сумму."},
      {kFolderTotalPartial, "Папка подсчитана не вся: обход остановлен на пределе в %d файлов."},
      {kAddingUp, "Подсчёт: файлов %s, всего %s..."},
      {kFolderTotalFolderBound, "Папка подсчитана не вся: обход остановлен на пределе в %d папок."},
      {kFolderTooLarge, "Папка не прочитана: список слишком велик."},
      {kFolderTooSlow, "Папка не прочитана: список не пришёл в срок."},
      {kNotAFolderIndex, "Это веб-страница, а не список файлов папки."},
      {kWebPage, "Сервер ответил веб-страницей (%d байт), а не файлом."},
      {kAnswerCompressed, "Ответ получен: длина в сжатом виде (%s)."},
      {kLoginNeeded, "Нужен вход (код %d)."},
      {kFileNotRead, "Не удаётся прочитать файл %s."},
  };
  // Each named enumerator from kBadAddress to kFileNotRead has a row, 27 in all; an Id value
  // without a row makes at throw std::out_of_range.
  return kBuiltIn.at(id);
}

// The built-in text is looked up before the table is asked, so it is fetched even when the table
// has its own.
std::string Text(const LanguageTable& texts, Id id) { return texts.Text(id, BuiltInText(id)); }

HttpVerdict ChooseHttpVerdict(std::optional<std::uint32_t> statusCode, bool hasLength) {
  // Without a status code only the length decides: a length gives kAnswerReceived and not failed,
  // no length gives kUnknownError and failed.
  if (!statusCode) return {hasLength ? kAnswerReceived : kUnknownError, !hasLength};
  const std::uint32_t code = *statusCode;
  // A length does not rescue an error code: 404 with a length still ends as kNotFound, failed.
  const bool failed = !hasLength || code >= 400;
  if (code == 404) return {kNotFound, failed};
  if (code == 405) return {kNotSupported, failed};
  // 404 and 405 are checked first, so they keep their own messages; every other 4xx code lands
  // here.
  if (code >= 400 && code <= 499) return {kRequestError, failed};
  if (code >= 500 && code <= 599) return {kServerError, failed};
  // Codes below 400 or from 600 on end here: 200 with a length gives kAnswerReceived, not failed;
  // 200 without one gives kUnknownErrorCode, failed; 600 with a length gives kAnswerReceived yet
  // failed, since the code is 400 or more.
  return {hasLength ? kAnswerReceived : kUnknownErrorCode, failed};
}

}  // namespace SizeQueryMessages
