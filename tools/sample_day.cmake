# Writes today's date into the stamp file STAMP when it holds another day, so
# that the sample database, which depends on the stamp, is built again once a
# day and its prices stay dated the day of the build. SOURCE_DATE_EPOCH, when
# set, stands for today (string(TIMESTAMP) reads it). The day is local, as
# the builder's is.
string(TIMESTAMP today "%Y-%m-%d")
set(old "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" old)
endif()
if(NOT old STREQUAL today)
  file(WRITE "${STAMP}" "${today}")
endif()
