! Fills an array with 1, 2, 3, ... in storage (column-major) order, so
! that iarr2d(i, j) holds i + (j - 1) * rows.
module linear_fill
  implicit none
contains
  subroutine fill_linear(iarr2d, rows, cols)
    integer, intent(in) :: rows, cols
    integer, intent(out) :: iarr2d(rows, cols)
    integer :: i, j

    do j = 1, cols
      do i = 1, rows
        iarr2d(i, j) = i + (j - 1) * rows
      end do
    end do
  end subroutine fill_linear
end module linear_fill
