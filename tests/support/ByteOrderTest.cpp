/*
 * Checks the byte-order macros and swap_data against known byte patterns, on hosts of either
 * endianness. Expected values that depend on the host are chosen with B_HOST_IS_LENDIAN, and round
 * trips cover the wider and floating-point types. The swap cases also pin which types and lengths
 * are refused.
 */
#include <ByteOrder.h>

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(ByteOrderTest, MacrosMatchTheWireLayout)
{
	const unsigned char little[4] = {0x78, 0x56, 0x34, 0x12};
	const unsigned char big[4] = {0x12, 0x34, 0x56, 0x78};
	uint32 fromLittle, fromBig;
	// Copying raw bytes gives whatever number the host reads from them, so one expected value
	// serves both kinds of host.
	memcpy(&fromLittle, little, 4);
	memcpy(&fromBig, big, 4);
	EXPECT_EQ(B_LENDIAN_TO_HOST_INT32(fromLittle), 0x12345678u);
	EXPECT_EQ(B_BENDIAN_TO_HOST_INT32(fromBig), 0x12345678u);
	EXPECT_EQ(B_HOST_TO_BENDIAN_INT16(uint16(0x1234)), B_HOST_IS_LENDIAN ? 0x3412 : 0x1234);
	EXPECT_EQ(B_BENDIAN_TO_HOST_INT64(B_HOST_TO_BENDIAN_INT64(0x0102030405060708ull)),
		0x0102030405060708ull);
	EXPECT_EQ(B_BENDIAN_TO_HOST_DOUBLE(B_HOST_TO_BENDIAN_DOUBLE(3.25)), 3.25);
	EXPECT_EQ(B_LENDIAN_TO_HOST_FLOAT(B_HOST_TO_LENDIAN_FLOAT(1.5f)), 1.5f);
}

TEST(ByteOrderTest, SwapDataSwapsEachValue)
{
	uint32 values[2] = {0x11223344u, 0xaabbccddu};
	ASSERT_EQ(swap_data(B_UINT32_TYPE, values, sizeof(values), B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(values[0], 0x44332211u);
	EXPECT_EQ(values[1], 0xddccbbaau);
	int16 shorts[1] = {0x0102};
	ASSERT_EQ(swap_data(B_INT16_TYPE, shorts, 2, B_SWAP_HOST_TO_BENDIAN), B_OK);
	EXPECT_EQ(uint16(shorts[0]), B_HOST_IS_LENDIAN ? 0x0201 : 0x0102);
	EXPECT_EQ(swap_data(B_STRING_TYPE, values, 8, B_SWAP_ALWAYS), B_BAD_VALUE);
	// Six bytes is not a whole number of 4-byte values, so the length is refused.
	EXPECT_EQ(swap_data(B_INT32_TYPE, values, 6, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_TRUE(is_type_swapped(B_DOUBLE_TYPE));
	EXPECT_FALSE(is_type_swapped(B_STRING_TYPE));
}

} // namespace
