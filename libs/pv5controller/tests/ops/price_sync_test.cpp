#include <pv5controller/price/price.h>
#include <pv5controller/sign_state.h>
#include <pylon/exceptions.h>
#include <tansy/text.h>

#include "fixture.h"

namespace pv5controller::test {
namespace {

struct PriceSync : BareSign {
  void sync() {
    engine->set_op(PosPriceChange);
    engine->clear_op(UpdatePrices);
    run_one();
  }

  void edit_product(int line, const std::function<void(nusa::Product&)>& edit) {
    auto table = products();
    edit(*table.mutable_products(line));
    store_products(table);
  }

  void take_from_pos(int line, PriceDigits digits) {
    manager->price_records[line] = {record_type::decimal, price_layout::with_tenths, digits};
  }

  int published() const { return publisher->events<nusa::PV5Products>(topic::products).size(); }
};

TEST_F(PriceSync, WithoutAPriceChangeNothingChangesInAnyFormat) {
  for (const char* format : {"9/10", "small 9", "small 7", "adjustable", "none"}) {
    store_tenths(format);
    store_prices({"3.459", "12.34", "3.45", "0.999", "10.5", "?.??0", "n/a"});
    const auto stored = products();
    const auto shown = manager->display_price_records;
    sync();
    sync();
    EXPECT_EQ(products().DebugString(), stored.DebugString()) << format;
    EXPECT_EQ(manager->display_price_records, shown) << format;
  }
  EXPECT_EQ(published(), 10);
}

TEST_F(PriceSync, LineWithoutAPriceTextKeepsWhatItShows) {
  store_prices({"3.459", "2.999"});
  edit_product(1, [](auto& product) { product.set_price(""); });
  const auto shown = manager->display_price_records;
  sync();
  EXPECT_EQ(products().products(1).display_price(), "2.999");
  EXPECT_EQ(manager->display_price_records, shown);
}

TEST_F(PriceSync, PosPriceIsStoredWithItsOffsetsInAnyFormat) {
  pos_config.posType = pos_type::generic;
  for (const char* format : {"9/10", "adjustable", "none"}) {
    store_tenths(format);
    store_prices({});
    edit_product(0, [](auto& product) {
      product.set_id("0007");
      product.set_offset("0.53");
      product.set_neg_offset(true);
    });
    take_from_pos(0, {0xF3, 0x45, '9'});
    take_from_pos(1, {0xF2, 0x99, '9'});
    take_from_pos(2, blank_price_digits);
    sync();

    const auto table = products();
    EXPECT_EQ(table.products(0).price(), "3.459") << format;
    EXPECT_EQ(table.products(0).display_price(), "2.929");
    EXPECT_EQ(table.products(0).offset(), "0.53");
    EXPECT_EQ(table.products(0).name(), "Fuel 1");
    EXPECT_EQ(table.products(1).display_price(), "2.999");
    EXPECT_EQ(table.products(2).display_price(), blank_price_text);
    EXPECT_EQ(manager->price_records[2].digits, blank_price_digits);
    EXPECT_TRUE(engine->op_set(UpdatePrices));
  }
}

TEST_F(PriceSync, LineThatTheSignCannotShowAsWrittenStaysAsStored) {
  pos_config.posType = pos_type::generic;
  // Under "9/10" the sign reads the first as 8.889 and the second as 12.34.
  store_prices({"3.459", "1,50", "12345"});
  for (const int line : {1, 2}) {
    edit_product(line, [&](auto& product) {
      product.set_id(tansy::cat("000", line));
      product.set_offset("0.10");
    });
  }
  const auto shown = manager->display_price_records;
  take_from_pos(0, {0xF2, 0x99, '9'});
  sync();

  const auto table = products();
  EXPECT_EQ(table.products(0).price(), "2.999");
  for (const auto& [line, text] : {std::pair{1, "1,50"}, std::pair{2, "12345"}}) {
    EXPECT_EQ(table.products(line).price(), text);
    EXPECT_EQ(table.products(line).display_price(), text);
    EXPECT_EQ(table.products(line).offset(), "0.10");
    EXPECT_EQ(manager->display_price_records[line], shown[line]) << text;
  }
}

TEST_F(PriceSync, TheEngineKnowsItsOwnTableWhileItIsBeingStored) {
  store_prices({"3.459"});
  take_from_pos(0, {0xF2, 0x99, '9'});
  std::atomic<bool> own = false;
  std::atomic<bool> other = true;
  resources.on_stored(resource_path::products, [&] {
    auto table = resources.get<nusa::PV5Products>(resource_path::products).value();
    own = engine->is_storing(table);
    table.mutable_products(0)->set_price("2.998");
    other = engine->is_storing(table);
  });
  sync();
  EXPECT_TRUE(own);
  EXPECT_FALSE(other);
  EXPECT_EQ(products().products(0).price(), "2.999");
  EXPECT_FALSE(engine->is_storing(products()));
}

TEST_F(PriceSync, ProductIdsTakeTheFormOfThePos) {
  const struct {
    std::uint8_t type;
    std::string stored;
    std::uint16_t number;
    std::string synchronised;
  } cases[] = {{pos_type::gsite, "3", '3', "3"},
               {pos_type::autogas, "3", 3, "03"},
               {pos_type::autogas, "123", 123, "123"},
               {pos_type::sapphire, "7", 8, "0007"},
               {pos_type::generic, "12345", 12345, "12345"},
               {pos_type::generic, "none", 0, "none"},
               {pos_type::allied, "4", 0, "4"}};
  for (const auto& [type, stored, number, synchronised] : cases) {
    pos_config.posType = type;
    store_prices({});
    edit_product(11, [&](auto& product) { product.set_id(stored); });
    EXPECT_EQ(pos_config.productId[11], number) << stored;
    sync();
    EXPECT_EQ(products().products(11).id(), synchronised);
    EXPECT_EQ(products().products(11).name(), stored == synchronised ? "Fuel 12" : "Product 11");
  }
}

TEST_F(PriceSync, TablesOfAnySizeAreConvertedAndComeBackWithTwelveLines) {
  auto table = products();
  for (int extra = 0; extra < 20; ++extra) *table.add_products() = table.products(0);
  pos_update.linePending[1] = true;
  pos_update.linePrices[1].digits = {0xF7, 0x77, '9'};
  table.mutable_products(0)->set_price("1,5");
  store_products(table);
  EXPECT_EQ(Price(manager->display_price_records[0]).text(), "8.889");
  EXPECT_EQ(Price(pos_update.linePrices[1]).text(), "7.779");

  table.mutable_products()->DeleteSubrange(2, table.products_size() - 2);
  store_products(table);
  sync();
  ASSERT_EQ(products().products_size(), 12);
  EXPECT_TRUE(products().products(1).enabled());
  EXPECT_FALSE(products().products(2).enabled());
}

TEST_F(PriceSync, ChangeStoredMeanwhileIsKept) {
  resources.on_read(resource_path::products, [this, first = std::make_shared<bool>(true)] {
    if (!std::exchange(*first, false)) return;
    edit_product(3, [](auto& product) {
      product.set_id("0042");
      product.set_price("5.559");
    });
  });
  sync();
  EXPECT_EQ(published(), 1);
  EXPECT_EQ(products().products(3).id(), "0042");
  EXPECT_EQ(products().products(3).price(), "5.559");
}

TEST_F(PriceSync, HeldPriceOutlivesEveryStoreThatDoesNotRepriceItsLine) {
  const auto rename = [this] { edit_product(5, [](auto& product) { product.set_name("Gas"); }); };
  for (const int line : {0, 1}) {
    pos_update.linePrices[line].digits = {0xF3, 0x45, '9'};
    engine->hold_price(line, pos_update.linePrices[line]);
  }
  rename();
  for (const int line : {0, 1}) take_from_pos(line, pos_update.linePrices[line].digits);
  edit_product(1, [](auto& product) { product.set_price("5.559"); });
  resources.on_read(resource_path::products, [rename, first = std::make_shared<bool>(true)] {
    if (std::exchange(*first, false)) rename();
  });
  sync();
  EXPECT_EQ(products().products(0).price(), "3.459");
  EXPECT_EQ(products().products(1).price(), "5.559");

  edit_product(0, [](auto& product) { product.set_price("1.009"); });
  EXPECT_EQ(Price(manager->price_records[0]).text(), "1.009");
}

TEST_F(PriceSync, HeldMappingOutlivesAStoreOfTheOldTableUntilATableNamesTheLineAnew) {
  pos_config.posType = pos_type::generic;
  store_prices({});
  const auto old_table = products();
  {
    // What the POS does before it asks for the synchronisation.
    const auto lock = lock_sign_state();
    pos_config.lineEnabled[2] = 1;
    pos_config.productId[2] = 1234;
    engine->hold_mapping(2);
  }
  store_products(old_table);
  store_tenths("9/10");
  resources.on_read(resource_path::products,
                    [this, old_table, first = std::make_shared<bool>(true)] {
                      if (std::exchange(*first, false)) store_products(old_table);
                    });
  sync();
  EXPECT_EQ(products().products(2).id(), "1234");
  EXPECT_EQ(pos_config.productId[2], 1234);

  edit_product(2, [](auto& product) { product.set_id("0042"); });
  EXPECT_EQ(pos_config.productId[2], 42);
}

TEST_F(PriceSync, HeldMappingWhoseStoreFailsIsStoredByTheNextUpdate) {
  pos_config.posType = pos_type::generic;
  store_prices({});
  {
    const auto lock = lock_sign_state();
    pos_config.lineEnabled[2] = 1;
    pos_config.productId[2] = 1234;
    engine->hold_mapping(2);
  }
  resources.on_write(resource_path::products,
                     [] { throw pylon::MessageException(pylon::BadRequest, "refused"); });
  sync();
  EXPECT_TRUE(engine->op_set(UpdatePrices));
  EXPECT_EQ(products().products(2).id(), "none");

  resources.on_write(resource_path::products, [] {});
  run_all();
  EXPECT_EQ(products().products(2).id(), "1234");
  EXPECT_EQ(pos_config.productId[2], 1234);
}

TEST_F(PriceSync, HeldPriceOutlastsFailedReads) {
  const auto table = products();
  take_from_pos(0, {0xF3, 0x45, '9'});
  engine->hold_price(0, manager->price_records[0]);
  resources.erase(resource_path::products);
  sync();
  store_products(table);
  EXPECT_EQ(Price(manager->price_records[0]).text(), "3.459");

  resources.erase(resource_path::products);
  engine->clear_op(UpdatePrices);
  EXPECT_LT(run_all(), 10);
  EXPECT_TRUE(has_error(ErrorCode::PriceUpdateError));
  store_products(table);
  run_all();
  EXPECT_EQ(products().products(0).price(), "3.459");
}

TEST_F(PriceSync, PricesThatWereNotStoredAreNotPublished) {
  for (const auto& [status, writes] :
       {std::pair(pylon::PreconditionFailed, 3), std::pair(pylon::BadRequest, 1)}) {
    std::atomic<int> seen = 0;
    resources.on_write(resource_path::products, [&seen, status = status] {
      ++seen;
      throw pylon::MessageException(status, "refused");
    });
    sync();
    EXPECT_EQ(seen, writes);
    EXPECT_EQ(engine->take_price_lifecycle(), nusa::price_update_failure);
  }
  resources.erase(resource_path::products);
  engine->set_op(PosPriceChange);
  EXPECT_EQ(run_all(), 3);
  EXPECT_EQ(engine->take_price_lifecycle(), nusa::price_update_failure);
  EXPECT_EQ(published(), 0);
}

}  // namespace
}  // namespace pv5controller::test
