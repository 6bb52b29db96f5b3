// Sorting in place with an optional companion array, and searching an
// ascending array by halving.
//
// The sort is a quicksort with the middle element as pivot; it is not
// stable, and the order in which equal values (and their companion entries)
// leave it is part of its behaviour: the model build sorts numbers together
// with their positions before the sort and reads those positions back.
#pragma once

#include <cstdint>
#include <span>

namespace SORTSEARCH {

// Sorts the array ascending; a companion (when not empty) is permuted alike.
// A companion shorter than the array leaves both unchanged.
void QUICKSORT_I(std::span<int32_t> a, std::span<int32_t> companion = {});
void QUICKSORT_R(std::span<float> a, std::span<int32_t> companion = {});

// The position 1 to n of an element equal to the value, 0 when none is. With
// several equal elements the one the halving meets first is given.
int32_t BINARYSEARCH_I(std::span<const int32_t> a, int32_t value);
int32_t BINARYSEARCH_R(std::span<const float> a, float value);

}  // namespace SORTSEARCH
