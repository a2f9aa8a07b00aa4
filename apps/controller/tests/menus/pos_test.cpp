#include "fixture.h"

namespace panel {
namespace {

using namespace pv5controller;

class PosMenus : public Menus {
 protected:
  static bool settings(const Script& script) {
    return walk(MenuEntry, in_display_menu(2, "POS SETTINGS|ENT TO MODIFY") + script);
  }

  const std::string next_prompt = "POS PRICE OFFSET|ENT TO MODIFY";
  PosConfig_s& config = pos_link.config;
};

TEST_F(PosMenus, ATypeChosenFromNoneBringsItsLineScreens) {
  EXPECT_TRUE(settings({{"POS INTERFACE|NONE ^<", "ss"},
                        {"POS INTERFACE|ALLIED ^<", "e"},
                        {"LINE 1|GRADE: 1", "ww"},
                        {"LINE 1|GRADE: 9", "e"},
                        {"LINE 1|SERVICE: SELF", "w"},
                        {"LINE 1|SERVICE: MINI", "e"},
                        {"LINE 1|PAY TYPE: CASH", "w"},
                        {"LINE 1|PAY TYPE: CRED", "e"},
                        {"LINE 2|GRADE: NONE", "e"},
                        {"LINE 3|GRADE: NONE", "sq"}}));
  EXPECT_EQ(config.posType, pos_type::allied);
  EXPECT_EQ(config.lineEnabled, LineBytes{1});
  EXPECT_EQ(config.grade[0], '9');
  EXPECT_EQ(config.serviceType[0], '3');
  EXPECT_EQ(config.priceType[0], '2');
  EXPECT_EQ(eeprom.pos_config, config);
}

TEST_F(PosMenus, Pam1000AsksNoServiceAndEscapeStoresNothing) {
  EXPECT_TRUE(settings({{"POS INTERFACE|NONE ^<", "sss"},
                        {"POS INTERFACE|PAM 1000 ^<", "e"},
                        {"LINE 1|GRADE: 1", "se"},
                        {"LINE 1|PAY TYPE: CASH", "sq"}}));
  EXPECT_EQ(config.grade[0], '2');
  EXPECT_EQ(config.priceType[0], '1');
}

TEST_F(PosMenus, NumbersStepThroughNoneWhichReleasesTheLine) {
  struct Case {
    std::uint8_t type;
    std::string name, title, highest;
    std::uint16_t stored;
  };
  for (const Case& c : {Case{pos_type::sapphire, "SAPPHIRE ^<", "PRODUCT", "100", 100},
                        Case{pos_type::autogas, "AUTOGAS ^<", "SIGN NUM", "99", 99},
                        Case{pos_type::gsite, "GSITE/PASSPORT <", "Price Cat", "8", '8'}}) {
    config.posType = pos_type::manual;
    EXPECT_TRUE(settings({{"POS INTERFACE|NONE ^<", std::string(c.type, 's')},
                          {"POS INTERFACE|" + c.name, "e"},
                          {"LINE 1|" + c.title + ": 1", "we"},
                          {"LINE 2|" + c.title + ": NONE", "w"},
                          {"LINE 2|" + c.title + ": " + c.highest, "eeee"},
                          {next_prompt, "q"}}));
    EXPECT_EQ(config.lineEnabled, (LineBytes{0, 1}));
    EXPECT_EQ(config.productId[1], c.stored);
  }
}

TEST_F(PosMenus, GenericProductsAreTyped) {
  config = pos_link.defaultConfigNumbered;
  config.posType = pos_type::generic;
  pos_link.SetLineMappingPOSControlled(2);
  EXPECT_TRUE(settings({{"POS INTERFACE|GENERIC ^<", "e"},
                        {"LINE 1|PRODUCT: 0001", "q"},
                        {"LINE 1|PRODUCT: NONE", "e"},
                        {"LINE 2|PRODUCT: NONE", "1234"},
                        {"LINE 2|PRODUCT: 1234", "e"},
                        {"LINE 3 POS|CTRLD. OVERRIDE?", "w"},
                        {"LINE 4|PRODUCT: NONE", "77m"}}));
  EXPECT_EQ(config.lineEnabled, (LineBytes{0, 1}));
  EXPECT_EQ(config.productId[1], 1234);
}

TEST_F(PosMenus, WithoutAPosTheOffsetsAreClearedAndRefused) {
  config.posType = pos_type::web_api;
  pos_link.offsets[3].offset = eeprom.pos_offsets[3] = 5;
  EXPECT_TRUE(settings({{"POS INTERFACE|WEBAPI ^<", "se"},
                        {next_prompt, "e"},
                        {"PRICE OFFSETS|NOT ALLOWED"},
                        {"MODEM|ENT TO SELECT", "q"}}));
  EXPECT_EQ(pos_link.offsets, OffsetTable{});
  EXPECT_EQ(eeprom.pos_offsets, LineBytes{});
}

TEST_F(PosMenus, AnOffsetIsStoredAsItsMagnitudeAndSign) {
  config.posType = pos_type::gsite;
  pos_link.offsets[10] = {.offset = 98, .offset_negative = offset_subtracted, .percent = 3};
  EXPECT_TRUE(
      walk(MenuEntry, in_display_menu(3, next_prompt) + Script{{"LN11P+.00 ^<FSET|VAL", "w"},
                                                               {"LN11P-.01 ^<FSET|VAL", "e"},
                                                               {"LN12P+.00 ^<FSET|VAL", "sq"},
                                                               {"LN13P-.98 ^<FSET|VAL", "wwwe"},
                                                               {"MODEM|ENT TO SELECT", "q"}}));
  EXPECT_EQ(pos_link.offsets[0], (POSoffs_s{1, offset_subtracted}));
  EXPECT_EQ(eeprom.pos_offsets[0], 0xFF);
  EXPECT_EQ(pos_link.offsets[5], POSoffs_s{});
  EXPECT_EQ(pos_link.offsets[10], (POSoffs_s{99, offset_subtracted, 3}));
}

TEST_F(PosMenus, PortMonitorAndStatus) {
  config.posType = pos_type::gsite;
  config.posFlags = 0x1A4;
  EXPECT_TRUE(walk(MenuEntry, in_diagnostics(3, "COM DIAGNOSTICS|ENT TO SELECT") +
                                  Script{{"DIAGNOSTICS|POS PORT MONITOR", "e"},
                                         {"USE POS DEFALTS?|1-YES   2-NO", "2"},
                                         {"SELECT BAUD RATE|1200 ^", "ws"},
                                         {"SELECT BAUD RATE|4800 <^", "ssss"},
                                         {"SELECT BAUD RATE|19200 <", "e"},
                                         {"SELECT STOP BITS|1 ^", "ss"},
                                         {"SELECT STOP BITS|2 <", "e"},
                                         {"INCOMING DATA...|"},
                                         {"INCOMING DATA|"},
                                         {"INCOMING DATA..|", "ewe"},
                                         {"DIAGNOSTICS|STATUS A4", "s"},
                                         {"DIAGNOSTICS|COM0   00", "w"},
                                         {"DIAGNOSTICS|Good   00", "q"}}));
}

}  // namespace
}  // namespace panel
