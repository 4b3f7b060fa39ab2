// Signing of committed results, checked from the consumers' side with the
// results public key: both signatures verify, and fail after any change to
// the texts they cover.
#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "DevelopmentKeys.h"
#include "foundation/FileUtilities.h"
#include "signature/EmbeddedKeys.h"
#include "signature/ResultsSigning.h"
#include "signature/SignedTexts.h"
#include "signature/SigningPrimitives.h"
#include "support/TestSupport.h"
#include "tools/ResultsVerifier.h"
#include "tools/ToolCrypto.h"

namespace {

using namespace bk_test;

constexpr const char* kResultsPath = "/vault/data_collection/uut_data/u1.did/results.Json";

Json::Value resultEntry(const char* test, const char* value, const char* verdict) {
  Json::Value entry(Json::objectValue);
  entry["test"] = test;
  entry["sub_test"] = "";
  entry["value"] = value;
  entry["lower_limit"] = "1";
  entry["upper_limit"] = "5";
  entry["units"] = "V";
  entry["priority"] = "1";
  entry["result"] = verdict;
  return entry;
}

// A finished session's document, as commit renders it before signing.
Json::Value finishedDocument() {
  Json::Value root(Json::objectValue);
  root["blobs"] = Json::Value(Json::arrayValue);
  root["results"].append(resultEntry("voltage", "3.31", "PASS"));
  root["results"].append(resultEntry("current", "0.42", "PASS"));
  root["station_failure"]["failure_step"] = "probe";
  root["station_failure"]["failure_reason"] = "none";
  Json::Value& test = root["test_attributes"];
  test["uut_start"] = "2026-11-21 10:00:00";
  test["uut_stop"] = "2026-11-21 10:01:00";
  test["unit_serial_number"] = "C0212ABCDEF";
  test["test_result"] = "PASS";
  test["pdata_not_sent_to_trax"].append("3");
  test["pdata_not_sent_to_trax"].append("4");
  test["signature_version"] = "2";
  Json::Value& station = root["test_station_attributes"];
  station["bk_version"] = "1.1.71";
  station["station_id"] = "TSTA_L07_FT_1";
  station["mac_addr"] = "ff:ff:ff:ff:ff:ff";
  station["station_name"] = "FUNCTIONAL-TEST";
  station["limits_version"] = "7";
  station["software_name"] = "station-sw";
  station["software_version"] = "2.4.1";
  return root;
}

std::string render(const Json::Value& root) {
  std::ostringstream text;
  text << root;
  return text.str();
}

std::string writeResults(const Json::Value& root) {
  const std::string text = render(root);
  writeFile(kResultsPath, text);
  return text;
}

int runVerifierTool(const std::string& path) {
  const std::string command = std::string(BK_VERIFY_RESULTS_TOOL) + " " +
                              BK_DEV_RESULTS_PUBLIC_KEY + " " + path + " 2>/dev/null >/dev/null";
  const int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool verifies(const std::string& text) {
  std::string reason;
  return verifySignedResults(BK_DEV_RESULTS_PUBLIC_KEY, text, reason);
}

TEST(ResultsSignature, SignedFileVerifiesAndKeepsEveryOtherLine) {
  const std::string before = writeResults(finishedDocument());
  ASSERT_TRUE(signJsonResults(kResultsPath));
  const std::string after = readFile(kResultsPath);
  EXPECT_EQ(runVerifierTool(kResultsPath), 0);

  Json::Value parsed;
  ASSERT_TRUE(Json::Reader().parse(after, parsed));
  const Json::Value& attributes = parsed["test_attributes"];
  EXPECT_EQ(attributes["signature_version"], "1");
  EXPECT_EQ(attributes["otter_signature"].asString().size(), 256u);
  EXPECT_EQ(attributes["ocelot_signature"].asString().size(), 256u);

  // Only the three members changed, so both texts can be cut again.
  std::string expected = before;
  expected.replace(expected.find("\"signature_version\" : \"2\""), 25,
                   "\"signature_version\" : \"1\"");
  EXPECT_EQ(withoutSignatureMembers(after, attributes["otter_signature"].asString(),
                                    attributes["ocelot_signature"].asString()),
            expected);
  EXPECT_EQ(runVerifierTool("/vault/no-such-file"), 1);
}

TEST(ResultsSignature, EveryChangeToTheSignedTextsFails) {
  writeResults(finishedDocument());
  ASSERT_TRUE(signJsonResults(kResultsPath));
  const std::string text = readFile(kResultsPath);
  ASSERT_TRUE(verifies(text));

  std::string span;
  ASSERT_TRUE(resultsOtterText(text, span));
  const std::size_t spanStart = text.find(span);
  // The station failure lies inside the span because pdata_not_sent_to_trax,
  // an array, closes the last "]" of the file.
  ASSERT_NE(span.find("failure_reason"), std::string::npos);
  std::size_t tried = 0;
  for (std::size_t at = spanStart; at < spanStart + span.size(); ++at) {
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
    if (line.find("_signature\" : ") != std::string::npos) continue;  // added after signing
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(verifies(changed)) << "byte " << at << " in line: " << line;
    ++tried;
  }
  for (const char* value : {"C0212ABCDEF", "ff:ff:ff:ff:ff:ff", "2026-11-21 10:00:00", "\"PASS\"",
                            "FUNCTIONAL-TEST", "TSTA_L07_FT_1"}) {
    const std::size_t at = text.find(value, text.find("test_attributes"));
    ASSERT_NE(at, std::string::npos) << value;
    for (std::size_t i = 0; i < strlen(value); ++i) {
      std::string changed = text;
      changed[at + i] = static_cast<char>(changed[at + i] ^ 0x02);
      EXPECT_FALSE(verifies(changed)) << value << " byte " << i;
      ++tried;
    }
  }
  EXPECT_GT(tried, 300u);

  // What neither text covers may change.
  std::string uncovered = text;
  uncovered.replace(uncovered.find("\"1.1.71\""), 8, "\"9.9.99\"");
  EXPECT_TRUE(verifies(uncovered));
}

TEST(ResultsSignature, OcelotTextTakesTheSubStationRoadWhenPresent) {
  const std::string usual = writeResults(finishedDocument());
  std::string ocelot;
  bool subStation = true;
  ASSERT_TRUE(resultsOcelotText(usual, ocelot, &subStation));
  EXPECT_FALSE(subStation);
  EXPECT_EQ(ocelot,
            "C0212ABCDEFff:ff:ff:ff:ff:ff2026-11-21 10:00:00PASSFUNCTIONAL-TESTTSTA_L07_FT_1");

  Json::Value root = finishedDocument();
  root["test_station_attributes"]["sub_station_id"] = "SUB7";
  writeResults(root);
  ASSERT_TRUE(resultsOcelotText(readFile(kResultsPath), ocelot, &subStation));
  EXPECT_TRUE(subStation);
  EXPECT_EQ(ocelot, "C0212ABCDEFff:ff:ff:ff:ff:ff2026-11-21 10:00:00PASSSUB7TSTA_L07_FT_1");
  ASSERT_TRUE(signJsonResults(kResultsPath));
  EXPECT_EQ(runVerifierTool(kResultsPath), 0);
  EXPECT_EQ(countLines(readLog(), "[ocelotxx.sigyyyy-string - signJsonResults]: " + ocelot), 1u);
}

TEST(ResultsSignature, SpanEndsAtTheResultsWhenNoLaterArray) {
  Json::Value root = finishedDocument();
  root["test_attributes"]["pdata_not_sent_to_trax"] = "NOTFOUND";
  const std::string text = writeResults(root);
  std::string span;
  ASSERT_TRUE(resultsOtterText(text, span));
  EXPECT_EQ(span.find("station_failure"), std::string::npos);
  EXPECT_EQ(span.back(), ']');
  ASSERT_TRUE(signJsonResults(kResultsPath));
  EXPECT_EQ(runVerifierTool(kResultsPath), 0);
}

TEST(ResultsSignature, FailuresLeaveTheFileUntouched) {
  Json::Value emptySubStation = finishedDocument();
  emptySubStation["test_station_attributes"]["sub_station_id"] = "";
  Json::Value emptySerial = finishedDocument();
  emptySerial["test_attributes"]["unit_serial_number"] = "";
  for (const Json::Value& root : {emptySubStation, emptySerial}) {
    const std::string text = writeResults(root);
    EXPECT_FALSE(signJsonResults(kResultsPath));
    EXPECT_EQ(readFile(kResultsPath), text);
  }
  // Cut fine, but no JSON: the rewrite is refused.
  std::string broken = render(finishedDocument());
  broken.pop_back();  // the closing brace of the document
  writeFile(kResultsPath, broken);
  EXPECT_FALSE(signJsonResults(kResultsPath));
  EXPECT_EQ(readFile(kResultsPath), broken);
  // "results" at the very start counts as absent.
  writeFile(kResultsPath, "\"results\" : [1]");
  EXPECT_FALSE(signJsonResults(kResultsPath));
  EXPECT_FALSE(signJsonResults("/vault/none/results.Json"));
}

TEST(ResultsSignature, AnAbsentKeyThrowsToTheCommitter) {
  Json::Value root = finishedDocument();
  root["test_station_attributes"].removeMember("mac_addr");
  const std::string text = writeResults(root);
  EXPECT_THROW(signJsonResults(kResultsPath), std::out_of_range);
  EXPECT_EQ(readFile(kResultsPath), text);
}

// The build embeds what the key variables name (by default the development
// set generated in the build tree) and opens the results key only with the
// pass phrase that Util_getNumber gives.
TEST(SignatureKeys, EmbeddedKeysAreTheConfiguredOnes) {
  EXPECT_EQ(std::string(ksPubKey1), readFile(BK_EMBEDDED_STATION_PUBLIC_KEY_PATH));
  EXPECT_EQ(std::string(myPriKey), readFile(BK_EMBEDDED_RESULTS_PRIVATE_KEY_PATH));
  EXPECT_EQ(std::string(ksPubKey1).rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
  const std::string privateKey = myPriKey;
  EXPECT_EQ(privateKey.rfind("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                             "DEK-Info: DES-EDE3-CBC,",
                             0),
            0u);

  char passphrase[16];
  snprintf(passphrase, sizeof(passphrase), "%x", static_cast<unsigned>(Util_getNumber()));
  for (const char* phrase : {static_cast<const char*>(passphrase), "0"}) {
    BIO* bio = BIO_new_mem_buf(myPriKey, -1);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char*>(phrase));
    EXPECT_EQ(key != nullptr, phrase == passphrase) << phrase;
    EVP_PKEY_free(key);
    BIO_free(bio);
  }
}

TEST(SignatureKeys, SignStringVerifiesWithTheResultsPublicKey) {
  std::string signature;
  ASSERT_TRUE(signString("text to sign", signature));
  EXPECT_EQ(signature.size(), 256u);
  std::string error;
  EXPECT_TRUE(verifyWithKeyFile(BK_DEV_RESULTS_PUBLIC_KEY, "text to sign", signature, error))
      << error;
  EXPECT_FALSE(verifyWithKeyFile(BK_DEV_RESULTS_PUBLIC_KEY, "text to sigm", signature, error));
  EXPECT_FALSE(signString("", signature));
}

}  // namespace
